// The borderless window's frame behaviour: no system frame, hit tests for the
// caption band and the sizing borders, maximising to the work area, the
// rounded-corner region and the system commands.

#include "ui/core/window/window_impl_base.h"

#include <windowsx.h>

#include "ui/core/control/control_ui.h"

namespace SkinUI {
namespace {

// The work area of the monitor nearest to the window, moved so that the
// monitor's top-left corner is 0,0.
RECT WorkAreaOnMonitor(HWND window)
{
    // GetMonitorInfoW accepts the structure only with cbSize filled in; the zeroed remainder means
    // a failed call yields an empty rectangle.
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    // For a monitor at 1920,0 whose work area spans 1920..3840 by 0..1040, the shift gives 0..1920
    // by 0..1040.
    RECT work = info.rcWork;
    ::OffsetRect(&work, -info.rcMonitor.left, -info.rcMonitor.top);
    return work;
}

// Presses on these never drag the window, even inside the caption band.
bool IsInteractiveType(const wchar_t* type)
{
    // The comparison ignores case but needs the whole name, and a null type counts as not
    // interactive.
    for (const wchar_t* interactive : {L"Button", L"Option", L"Text", L"Edit"}) {
        if (type != nullptr && _wcsicmp(type, interactive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool WindowImplBase::IsWindowMaximized() const { return ::IsZoomed(GetHWND()) != FALSE; }
bool WindowImplBase::IsWindowMinimized() const { return ::IsIconic(GetHWND()) != FALSE; }

LRESULT WindowImplBase::HandleNcActivate(UINT, WPARAM wParam, LPARAM, bool& handled)
{
    // Outside the minimised state the default procedure is bypassed, because it would draw a
    // system caption. The 1 returned on deactivation lets the change go ahead; on activation the
    // system ignores the result.
    if (IsWindowMinimized()) {
        return DeclineMessage(handled);
    }
    return wParam == 0 ? 1 : 0;
}

LRESULT WindowImplBase::HandleNcPaint(UINT, WPARAM, LPARAM, bool&) { return 1; }

LRESULT WindowImplBase::HandleNcCalcSize(UINT, WPARAM, LPARAM lParam, bool&)
{
    // Whether lParam carries a plain RECT or NCCALCSIZE_PARAMS, the proposed window rectangle
    // comes first, so one cast serves both. Leaving it unchanged and returning 0 makes the client
    // area cover the whole window.
    auto* proposed = reinterpret_cast<RECT*>(lParam);
    if (manager_.WantsFrameFix()) {
        if (!IsWindowMaximized() && proposed != nullptr) {
            proposed->left -= 1;
            proposed->right -= 1;
        }
        return 0;
    }
    if (IsWindowMaximized() && proposed != nullptr) {
        // Only the size comes from the work area; the proposed left and top stay. With a work area
        // of 1920 by 1040, right becomes left + 1920 and bottom becomes top + 1040.
        const RECT work = WorkAreaOnMonitor(GetHWND());
        proposed->right = proposed->left + (work.right - work.left);
        proposed->bottom = proposed->top + (work.bottom - work.top);
        return WVR_REDRAW;
    }
    return 0;
}

LRESULT WindowImplBase::HandleNcHitTest(UINT, WPARAM, LPARAM lParam, bool&)
{
    // The signed macros matter: on a monitor left of or above the primary one, screen coordinates
    // are negative.
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(GetHWND(), &point);
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(GetHWND(), &client);

    // Borders are tested before the caption, so the top edge resizes rather than drags. With a
    // size box of 4 on each side and an 800 by 600 client area, 2,2 is HTTOPLEFT, 400,2 is HTTOP
    // and 2,300 is HTLEFT. A maximised window skips this and has no sizing borders.
    if (!IsWindowMaximized()) {
        const RECT& box = manager_.SizeBox();
        const bool nearLeft = point.x < client.left + box.left;
        const bool nearRight = point.x > client.right - box.right;
        if (point.y < client.top + box.top) {
            return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
        }
        if (point.y > client.bottom - box.bottom) {
            return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
        }
        if (nearLeft) {
            return HTLEFT;
        }
        if (nearRight) {
            return HTRIGHT;
        }
    }

    // The caption's left and right are insets from the client edges, while top and bottom are y
    // positions: {0, 0, 0, 32} covers the full width for y from 0 to 31.
    const RECT& caption = manager_.CaptionRect();
    const bool inCaption = point.x >= client.left + caption.left && point.x < client.right - caption.right &&
                           point.y >= caption.top && point.y < caption.bottom;
    if (inCaption) {
        // HTCAPTION hands the press to the system, which then moves the window. A point over no
        // control, or over an interactive one, stays HTCLIENT and reaches the window as ordinary
        // mouse input.
        CControlUI* control = manager_.ControlAtPoint(point);
        if (control != nullptr && !IsInteractiveType(control->GetTypeName())) {
            return HTCAPTION;
        }
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::HandleGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& handled)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (info != nullptr) {
        const RECT work = WorkAreaOnMonitor(GetHWND());
        // The maximised position counts from the monitor's corner, so a 40-pixel taskbar along the
        // top puts the window at y = 40.
        info->ptMaxPosition.x = work.left;
        info->ptMaxPosition.y = work.top;
        info->ptMaxTrackSize.x = work.right - work.left;
        info->ptMaxTrackSize.y = work.bottom - work.top;
        const SIZE minimum = manager_.MinTrackSize();
        info->ptMinTrackSize.x = minimum.cx;
        info->ptMinTrackSize.y = minimum.cy;
    }
    return DeclineMessage(handled);
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, bool& handled)
{
    const SIZE corner = manager_.RoundCornerSize();
    // A corner size of 0 by 0 sets no region, and a minimised window is skipped because its
    // rectangle is not the real frame.
    if (wParam != SIZE_MINIMIZED && !IsWindowMinimized() && (corner.cx != 0 || corner.cy != 0)) {
        RECT frame = {0, 0, 0, 0};
        ::GetWindowRect(GetHWND(), &frame);
        ::OffsetRect(&frame, -frame.left, -frame.top);
        // The window takes ownership of the region.
        const HRGN region = ::CreateRoundRectRgn(frame.left, frame.top, frame.right + 1, frame.bottom + 1,
                                                 corner.cx, corner.cy);
        if (region != nullptr && ::SetWindowRgn(GetHWND(), region, TRUE) == 0) {
            ::DeleteObject(region);
        }
    }
    return DeclineMessage(handled);
}

LRESULT WindowImplBase::HandleSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool&)
{
    // The close is sent, not posted, so the window may be gone when the call returns; nothing of
    // it is used afterwards.
    if (wParam == SC_CLOSE) {
        SendToWindow(WM_CLOSE, 0, 0);
        return 0;
    }
    // The base call carries out maximising or restoring before it returns, so comparing the state
    // on both sides detects a switch.
    const bool wasMaximized = IsWindowMaximized();
    const LRESULT result = CWindowWnd::HandleMessage(message, wParam, lParam);
    if (GetHWND() != nullptr && IsWindowMaximized() != wasMaximized) {
        SwapMaximizeButtons(wasMaximized);
    }
    return result;
}

void WindowImplBase::SwapMaximizeButtons(bool wasMaximized)
{
    CControlUI* maximize = manager_.ControlByName(L"maxbtn");
    if (maximize == nullptr) {
        maximize = manager_.ControlByName(L"maxbtnxx");
    }
    CControlUI* restore = manager_.ControlByName(L"restorebtn");
    if (restore == nullptr) {
        restore = manager_.ControlByName(L"restorebtnxx");
    }
    // Both buttons must exist, otherwise neither changes. After a restore wasMaximized is true, so
    // the maximise button appears and the restore button hides.
    if (maximize != nullptr && restore != nullptr) {
        maximize->SetShown(wasMaximized);
        restore->SetShown(!wasMaximized);
    }
}

}  // namespace SkinUI
