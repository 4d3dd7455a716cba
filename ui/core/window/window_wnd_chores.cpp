// The few window chores of CWindowWnd: show, centre, close, size and icon.
#include "ui/core/window/window_wnd.h"

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

// SWP_NOREDRAW is included too, so a move or resize made with these flags repaints nothing by
// itself.
constexpr UINT kKeepSizeOrderAndFocus = SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;

// Keeps [position, position + extent) inside [low, high); the low edge wins
// when the extent does not fit.
int clampIntoRange(int position, int extent, int low, int high)
{
    if (position < low) {
        return low;
    }
    // With a range of 0 to 1920, an extent of 600 at position 1500 would end at 2100, so it moves
    // back to 1320.
    if (position + extent > high) {
        return high - extent;
    }
    return position;
}

HICON loadIconSized(UINT iconId, int sizeMetricX, int sizeMetricY)
{
    return static_cast<HICON>(::LoadImageW(CUIManager::ModuleInstance(), MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                           ::GetSystemMetrics(sizeMetricX), ::GetSystemMetrics(sizeMetricY),
                                           LR_DEFAULTCOLOR));
}

}  // namespace

BOOL CWindowWnd::ShowOrHide(bool show, bool takeFocus)
{
    // The result is ShowWindow's: whether the window was visible before, not whether the call
    // succeeded. FALSE therefore also comes back when a hidden window is shown.
    if (!::IsWindow(window_)) {
        return FALSE;
    }
    return ::ShowWindow(window_, !show ? SW_HIDE : (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE));
}

void CWindowWnd::CenterOnOwner()
{
    RECT windowRect = {};
    ::GetWindowRect(window_, &windowRect);
    const HWND owner = ::GetWindow(window_, GW_OWNER);

    // The owner's monitor decides the work area, so a dialog opens on the same screen as its
    // owner; without an owner the window's own monitor is used.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(owner != nullptr ? owner : window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;

    RECT centre = work;
    // A minimised owner's rectangle lies off screen, so the work area serves as the centre
    // instead.
    if (owner != nullptr && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &centre);
    }
    const int width = windowRect.right - windowRect.left;
    const int height = windowRect.bottom - windowRect.top;
    // An owner spanning 100..900 has its middle at 500, so a window 400 wide starts at 300.
    // Clamping then keeps it from hanging over the work area's edge.
    const int x = clampIntoRange((centre.left + centre.right) / 2 - width / 2, width, work.left, work.right);
    const int y = clampIntoRange((centre.top + centre.bottom) / 2 - height / 2, height, work.top, work.bottom);
    ::SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | kKeepSizeOrderAndFocus);
}

BOOL CWindowWnd::PostClose(UINT returnCode)
{
    // Without this check a null handle would make PostMessageW queue the message for the calling
    // thread. Closing is asynchronous: TRUE means only that WM_CLOSE was queued, with the return
    // code as its wParam.
    if (!::IsWindow(window_)) {
        return FALSE;
    }
    return ::PostMessageW(window_, WM_CLOSE, static_cast<WPARAM>(returnCode), 0);
}

BOOL CWindowWnd::PostToWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(window_, message, wParam, lParam);
}

LRESULT CWindowWnd::SendToWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unlike PostToWindow, this waits until the window has processed the message and returns its
    // answer.
    return ::SendMessageW(window_, message, wParam, lParam);
}

void CWindowWnd::SetWindowSizeScaled(int cx, int cy)
{
    if (CUIManager::IsScalingEnabled()) {
        // The cast drops the fraction: 101 at a factor of 1.25 is 126.25 and becomes 126.
        cx = static_cast<int>(static_cast<float>(cx) * CUIManager::ScaleFactor());
        cy = static_cast<int>(static_cast<float>(cy) * CUIManager::ScaleFactor());
    }
    RECT windowRect = {};
    if (!::GetWindowRect(window_, &windowRect)) {
        return;
    }
    // The frame is computed for its success only: the outer size is set as given.
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
    const DWORD extendedStyle = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE));
    const BOOL hasMenu = (style & WS_CHILD) == 0 && ::GetMenu(window_) != nullptr;
    RECT frame = {0, 0, cx, cy};
    if (!::AdjustWindowRectEx(&frame, style, hasMenu, extendedStyle)) {
        return;
    }
    ::SetWindowPos(window_, nullptr, 0, 0, cx, cy, SWP_NOMOVE | kKeepSizeOrderAndFocus);
}

void CWindowWnd::SetIconFromResource(UINT iconId)
{
    // Each size is loaded separately to match the system metrics. If loading fails the handle is
    // null, and WM_SETICON with null removes the icon of that size.
    const HICON big = loadIconSized(iconId, SM_CXICON, SM_CYICON);
    SendToWindow(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    const HICON small = loadIconSized(iconId, SM_CXSMICON, SM_CYSMICON);
    SendToWindow(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

}  // namespace SkinUI
