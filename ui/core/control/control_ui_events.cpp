#include "ui/core/control/control_ui.h"

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

bool CControlUI::HasFocus() const { return focused_; }

void CControlUI::TakeFocus()
{
    if (manager_ != nullptr) {
        manager_->MoveFocus(this, false);
    }
}

void CControlUI::DispatchEvent(UIEventRecord& event)
{
    if (OnEvent.InvokeAll(&event)) {
        HandleEvent(event);
    }
}

void CControlUI::HandleEvent(UIEventRecord& event)
{
    switch (event.type) {
    case kUIEventContextMenu:
        if (menuEnabled_) {
            if (manager_ != nullptr) {
                manager_->RaiseNotification(this, L"menu", event.wParam, event.lParam, false);
            }
            return;
        }
        break;
    case kUIEventKillFocus:
        focused_ = false;
        RequestRepaint();
        return;
    case kUIEventSetFocus:
        focused_ = true;
        RequestRepaint();
        return;
    case kUIEventSetCursor:
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return;
    case kUIEventTimer:
        if (manager_ != nullptr) {
            manager_->RaiseNotification(this, L"timer", event.wParam, event.lParam, false);
        }
        return;
    default:
        break;
    }
    if (parent_ != nullptr) {
        parent_->HandleEvent(event);
    }
}

CControlUI* CControlUI::LocateControl(UIControlVisitor visitor, void* data, UINT flags)
{
    if ((flags & CUIManager::kLocateShownOnly) != 0 && !IsShown()) {
        return nullptr;
    }
    if ((flags & CUIManager::kLocateEnabledOnly) != 0 && !IsUsable()) {
        return nullptr;
    }
    const bool hitTest = (flags & CUIManager::kLocateHitTest) != 0;
    if (hitTest && !PtInRect(&position_, *static_cast<const POINT*>(data))) {
        return nullptr;
    }
    if ((flags & CUIManager::kLocatePreTest) != 0 && visitor(this, data) != nullptr) {
        return nullptr;
    }
    const auto offerSelf = [&]() -> CControlUI* {
        if (hitTest && !mouseEnabled_) {
            return nullptr;
        }
        return visitor(this, data);
    };
    const bool selfFirst = (flags & CUIManager::kLocateSelfFirst) != 0;
    if (selfFirst) {
        if (CControlUI* found = offerSelf()) {
            return found;
        }
    }
    if (cover_ != nullptr) {
        if (CControlUI* found = cover_->LocateControl(visitor, data, flags)) {
            return found;
        }
    }
    return selfFirst ? nullptr : offerSelf();
}

}  // namespace SkinUI
