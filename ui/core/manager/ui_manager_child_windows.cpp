// Native child windows inside a skinned window: focus that moves into them
// and printing them with the client area.
#include "ui/core/manager/ui_manager.h"

#include "ui/core/control/control_ui.h"

namespace SkinUI {

void CUIManager::HandleKillFocus(WPARAM wParam)
{
    if (wParam == 0) {
        return;
    }
    // The focus went to a window inside this one: find the child of this
    // window that holds it and make its owner control the focus control.
    HWND child = GetFocus();
    while (child != nullptr && GetParent(child) != window_) {
        child = GetParent(child);
    }
    if (child == nullptr) {
        return;
    }
    const int index = nativeWindows_.FindItem(child);
    if (index < 0) {
        return;
    }
    auto* owner = static_cast<CControlUI*>(nativeWindowOwners_[index]);
    if (owner != focus_) {
        MoveFocus(owner, false);
    }
}

void CUIManager::PrintClient(HDC dc, LPARAM flags)
{
    if (root_ == nullptr || dc == nullptr) {
        return;
    }
    const int saved = SaveDC(dc);
    RECT client;
    GetClientRect(window_, &client);
    root_->PaintWithin(dc, client, nullptr);
    if ((flags & PRF_CHILDREN) != 0) {
        for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            const RECT place = WindowRectInClient(child);
            SetWindowOrgEx(dc, -place.left, -place.top, nullptr);
            SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
        }
    }
    RestoreDC(dc, saved);
}

}  // namespace SkinUI
