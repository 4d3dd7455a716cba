/*
 * Turns the window's messages into events for the controls. HandleWindowMessage offers a message
 * to the registered filters, then answers the frame messages of a layered window, then picks the
 * control concerned and sends it a record built by MakeEvent. State is carried between messages:
 * hover_ is the control under the pointer, click_ the pressed one, focus_ the one with the
 * keyboard and keyControl_ the one that got the last key down. Capture keeps a left press tied to
 * its control until the button goes up, and HandleMouseMove keeps hover_ current.
 */
#include "ui/core/manager/ui_manager.h"

#include <windowsx.h>

#include "ui/core/control/control_ui.h"
#include "ui/core/manager/layered_repaint_timer.h"

namespace SkinUI {
namespace {

// The offset tells a control that its own message has come back from the parent: WM_COMMAND,
// 0x0111, returns as 0x2111.
constexpr UINT kReflectOffset = 0x2000;

// The signed macros matter: x = -5, possible on a screen to the left or during a capture, would
// read as 65531 through LOWORD.
POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool IsButtonMessage(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
           message == WM_LBUTTONDBLCLK;
}

// A press of any mouse button anywhere in the window, its caption included.
bool IsMousePress(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The point is lastMousePoint_, not the one in lParam, so a mouse message must store its point
// before it builds an event. Callers overwrite keyState and character where the message brings its
// own.
UIEventRecord CUIManager::MakeEvent(int type, CControlUI* sender, WPARAM wParam, LPARAM lParam) const
{
    UIEventRecord event;
    event.type = type;
    event.sender = sender;
    event.timestamp = GetTickCount();
    event.mousePoint = lastMousePoint_;
    event.keyState = ModifierKeyState();
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
}

void CUIManager::SendEvent(CControlUI* control, UIEventRecord event)
{
    control->DispatchEvent(event);
}

// Null has two meanings, told apart by foreign: false for a point with no control, true for a
// control that belongs to another manager. HandleMouseMove needs the difference.
CControlUI* CUIManager::OwnControlAt(POINT point, bool& foreign) const
{
    CControlUI* control = ControlAtPoint(point);
    foreign = control != nullptr && control->GetOwnerManager() != this;
    return foreign ? nullptr : control;
}

// True means that result is the answer to the message. Many cases act and still return false with
// result 0, so that the message does not count as finished.
bool CUIManager::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (window_ == nullptr) {
        return false;
    }
    // The pointer shows where the user is: a press hides the focus cues
    // before it moves the focus, whoever handles it.
    if (IsMousePress(message)) {
        SetFocusCuesShown(false);
    }
    for (int i = 0; i < messageFilters_.GetSize(); ++i) {
        bool handled = false;
        const LRESULT answer =
            static_cast<IMessageFilterUI*>(messageFilters_[i])->FilterMessage(message, wParam, lParam, handled);
        if (handled) {
            // Even a message that a filter keeps must move lastMousePoint_, or later events would
            // carry an old point.
            if (IsButtonMessage(message)) {
                lastMousePoint_ = PointFromLParam(lParam);
            } else if (message == WM_CONTEXTMENU || message == WM_MOUSEWHEEL) {
                lastMousePoint_ = PointFromLParam(lParam);
                ScreenToClient(window_, &lastMousePoint_);
            }
            result = answer;
            return true;
        }
    }

    if (layered_) {
        // A layered window has no frame of its own to draw.
        if (message == WM_NCCALCSIZE || message == WM_NCPAINT) {
            return true;
        }
        if (message == WM_NCACTIVATE && !IsIconic(window_)) {
            // TRUE lets the window be deactivated, where FALSE would refuse the change. On
            // activation the system ignores the answer.
            result = wParam == 0 ? TRUE : FALSE;
            return true;
        }
    }

    bool foreign = false;
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            HandleMouseLeave();
        }
        if (focus_ != nullptr) {
            SendEvent(focus_, MakeEvent(kUIEventWindowSize, focus_, wParam, lParam));
        }
        if (root_ != nullptr) {
            root_->MarkForRelayout();
        }
        if (layered_) {
            InvalidateAll();
            // Restored from the task bar with a change waiting since.
            ArmLayeredRepaint(window_);
        }
        return true;
    case WM_KILLFOCUS:
        HandleKillFocus(wParam);
        return false;
    case WM_PRINTCLIENT:
        PrintClient(reinterpret_cast<HDC>(wParam), lParam);
        return false;
    case WM_MOUSEHOVER:
        return HandleMouseHover(lParam);
    case WM_PAINT:
        PaintWindow();
        return true;
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_CLOSE:
        // The controls hear the end of hover and press before the focus goes, so that each can
        // drop its hot or pressed state.
        if (hover_ != nullptr) {
            SendEvent(hover_, MakeEvent(kUIEventMouseLeave, hover_, wParam, lParam));
        }
        if (click_ != nullptr) {
            SendEvent(click_, MakeEvent(kUIEventButtonUp, click_, wParam, lParam));
        }
        MoveFocus(nullptr, true);
        if (GetActiveWindow() == window_) {
            // Hand the activation back to the window this one was opened from.
            HWND owner = (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(window_)
                                                                                 : GetWindow(window_, GW_OWNER);
            if (owner != nullptr) {
                SetFocus(owner);
            }
        }
        if (tooltipWindow_ != nullptr) {
            DestroyWindow(tooltipWindow_);
            // Cleared so that the destructor does not destroy the window again and
            // HandleMouseHover can create a new one.
            tooltipWindow_ = nullptr;
        }
        return false;
    case WM_MOUSEACTIVATE:
        if (noActivate_) {
            // The click is still delivered; only the activation is withheld. The press cases below
            // skip SetFocus under the same flag.
            result = MA_NOACTIVATE;
            return true;
        }
        return false;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (minTrackSize_.cx > 0) info->ptMinTrackSize.x = minTrackSize_.cx;
        if (minTrackSize_.cy > 0) info->ptMinTrackSize.y = minTrackSize_.cy;
        if (maxTrackSize_.cx > 0) info->ptMaxTrackSize.x = maxTrackSize_.cx;
        if (maxTrackSize_.cy > 0) info->ptMaxTrackSize.y = maxTrackSize_.cy;
        return false;
    }
    case WM_NOTIFY:
        if (lParam == 0) {
            return false;
        }
        result = SendMessageW(reinterpret_cast<NMHDR*>(lParam)->hwndFrom, message + kReflectOffset, wParam, lParam);
        return true;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // Menus and accelerators send WM_COMMAND with lParam 0; there is no control to send it
        // back to.
        if (lParam == 0) {
            return false;
        }
        result = SendMessageW(reinterpret_cast<HWND>(lParam), message + kReflectOffset, wParam, lParam);
        return true;
    case WM_SETCURSOR: {
        // Outside the client area the default cursors for borders and caption must stay.
        if (root_ == nullptr || LOWORD(lParam) != HTCLIENT) {
            return false;
        }
        if (mouseCaptured_) {
            return true;
        }
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(window_, &cursor);
        CControlUI* control = ControlAtPoint(cursor);
        if (control == nullptr || (control->GetBehaviorFlags() & kUIBehaviorWantsSetCursor) == 0) {
            return false;
        }
        SendEvent(control, MakeEvent(kUIEventSetCursor, control, wParam, lParam));
        return true;
    }
    case WM_CONTEXTMENU:
        if (root_ != nullptr && !mouseCaptured_) {
            lastMousePoint_ = PointFromLParam(lParam);
            ScreenToClient(window_, &lastMousePoint_);
            if (click_ != nullptr) {
                UIEventRecord event = MakeEvent(kUIEventContextMenu, click_, 0, reinterpret_cast<LPARAM>(click_));
                event.keyState = LOWORD(wParam);
                CControlUI* clicked = click_;
                // click_ is cleared before the event goes out: while a handler runs a menu loop,
                // moves would otherwise still be sent to this control.
                click_ = nullptr;
                SendEvent(clicked, event);
            }
        }
        return false;
    case WM_KEYDOWN:
        if (root_ != nullptr && focus_ != nullptr) {
            UIEventRecord event = MakeEvent(kUIEventKeyDown, focus_, wParam, lParam);
            event.character = static_cast<WORD>(wParam);
            // Remembered so that the key up goes to the control that got the key down, even if the
            // focus moves in between.
            keyControl_ = focus_;
            SendEvent(focus_, event);
        }
        return false;
    case WM_KEYUP:
        if (root_ != nullptr && keyControl_ != nullptr) {
            UIEventRecord event = MakeEvent(kUIEventKeyUp, keyControl_, wParam, lParam);
            event.character = static_cast<WORD>(wParam);
            CControlUI* control = keyControl_;
            keyControl_ = nullptr;
            SendEvent(control, event);
        }
        return false;
    case WM_CHAR:
        if (root_ != nullptr && focus_ != nullptr) {
            UIEventRecord event = MakeEvent(kUIEventChar, focus_, wParam, lParam);
            event.character = static_cast<WORD>(wParam);
            SendEvent(focus_, event);
        }
        return false;
    case WM_MOUSEMOVE:
        HandleMouseMove(lParam, wParam);
        return false;
    case WM_MOUSELEAVE:
        HandleMouseLeave();
        return false;
    // The pointer stops being this window's without a leave of its own: the
    // hot state ends as on a leave, and a pressed control hears that the
    // pointer is off it.
    case WM_CAPTURECHANGED:
        // Our own release clears the flag first; anything else took the
        // mouse from a pressed control (a box opening, a menu).
        if (mouseCaptured_ && reinterpret_cast<HWND>(lParam) != window_) {
            mouseCaptured_ = false;
            HandleMouseLeave();
        }
        return false;
    case WM_CANCELMODE:
        if (mouseCaptured_) {
            EndMouseCapture();
        }
        HandleMouseLeave();
        return false;
    case WM_ENABLE:
        if (wParam == FALSE) {
            HandleMouseLeave();
        }
        return false;
    case WM_TIMER:
        if (wParam != kLayeredRepaintTimerId) {
            DeliverTimer(LOWORD(wParam), lParam);
            return false;
        }
        if (layered_ && !IsRectEmpty(&pendingLayeredRect_) && IsWindowVisible(window_) && !IsIconic(window_)) {
            PaintWindow();
        }
        // PaintWindow may have used up the pending rectangle, so the conditions are tested again
        // after it. Once nothing is pending, or the window is hidden or minimised, the timer rests
        // until it is armed again.
        if (!layered_ || IsRectEmpty(&pendingLayeredRect_) || !IsWindowVisible(window_) || IsIconic(window_)) {
            RestLayeredRepaint(window_);
        }
        return false;
    case WM_SHOWWINDOW:
        if (layered_ && wParam != FALSE && !IsRectEmpty(&pendingLayeredRect_)) {
            ArmLayeredRepaint(window_);
        }
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        if (!noActivate_) {
            SetFocus(window_);
        }
        if (root_ == nullptr) {
            return false;
        }
        lastMousePoint_ = PointFromLParam(lParam);
        CControlUI* control = OwnControlAt(lastMousePoint_, foreign);
        if (control == nullptr) {
            return false;
        }
        if (message == WM_LBUTTONDOWN) {
            // click_ is set before the control hears anything, so that moves and the button up go
            // to it; the capture brings them even from outside the window.
            click_ = control;
            control->TakeFocus();
            BeginMouseCapture();
            UIEventRecord event = MakeEvent(kUIEventButtonDown, control, wParam, lParam);
            event.keyState = LOWORD(wParam);
            SendEvent(control, event);
        } else if (message == WM_LBUTTONDBLCLK) {
            BeginMouseCapture();
            UIEventRecord event = MakeEvent(kUIEventDoubleClick, control, 0, 0);
            event.keyState = LOWORD(wParam);
            SendEvent(control, event);
            click_ = control;
        } else {
            control->TakeFocus();
            UIEventRecord event = MakeEvent(kUIEventRightButtonDown, control, wParam, lParam);
            event.keyState = LOWORD(wParam);
            SendEvent(control, event);
            // No capture is begun here: the WM_CONTEXTMENU that follows the release is sent to
            // click_ only while the mouse is not captured.
            click_ = control;
        }
        return false;
    }
    case WM_LBUTTONUP: {
        lastMousePoint_ = PointFromLParam(lParam);
        if (click_ == nullptr) {
            return false;
        }
        // The release goes to the pressed control wherever the pointer is. Capture and click_ end
        // first, so a handler that opens a window or runs its own loop finds no press pending.
        EndMouseCapture();
        CControlUI* control = click_;
        click_ = nullptr;
        UIEventRecord event = MakeEvent(kUIEventButtonUp, control, wParam, lParam);
        event.keyState = LOWORD(wParam);
        SendEvent(control, event);
        return false;
    }
    case WM_MOUSEWHEEL: {
        if (root_ == nullptr) {
            return false;
        }
        lastMousePoint_ = PointFromLParam(lParam);
        ScreenToClient(window_, &lastMousePoint_);
        CControlUI* control = OwnControlAt(lastMousePoint_, foreign);
        if (control != nullptr) {
            const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            // Only the direction is passed on: a delta of -120 gives 1, one of 120 gives 0.
            SendEvent(control, MakeEvent(kUIEventScrollWheel, control, delta < 0 ? 1 : 0, lParam));
        }
        // Scrolling can bring another control under a pointer at rest; a move sent by hand updates
        // the hover.
        SendMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(lastMousePoint_.x, lastMousePoint_.y));
        return false;
    }
    case kAsyncNotifyMessage:
        DeliverQueuedNotifications();
        return false;
    default:
        return false;
    }
}

void CUIManager::HandleMouseMove(LPARAM lParam, WPARAM wParam)
{
    if (root_ == nullptr) {
        return;
    }
    // One request gives a single hover and ends with the leave, so it is made once until either
    // handler clears the flag; asking again at every move would restart the hover time.
    if (!mouseTracking_) {
        const DWORD hoverTime =
            tooltipWindow_ != nullptr
                ? static_cast<DWORD>(SendMessageW(tooltipWindow_, TTM_GETDELAYTIME, TTDT_INITIAL, 0))
                : static_cast<DWORD>(hoverTimeMs_);
        TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, window_, hoverTime};
        TrackMouseEvent(&track);
        mouseTracking_ = true;
    }
    lastMousePoint_ = PointFromLParam(lParam);
    bool foreign = false;
    CControlUI* control = OwnControlAt(lastMousePoint_, foreign);
    if (foreign) {
        return;
    }
    // During a capture the hover stays frozen; the pressed control learns of the pointer through
    // the moves sent below.
    if (!mouseCaptured_) {
        if (control != hover_ && hover_ != nullptr) {
            // Listeners may unregister themselves while told.
            CUIPointerArray listeners(mouseLeaveListeners_);
            CControlUI* old = hover_;
            for (int i = 0; i < listeners.GetSize(); ++i) {
                SendEvent(static_cast<CControlUI*>(listeners[i]), MakeEvent(kUIEventMouseLeave, old, wParam, lParam));
            }
            SendEvent(old, MakeEvent(kUIEventMouseLeave, old, wParam, lParam));
            hover_ = nullptr;
            HideTooltip();
        }
        if (control != hover_ && control != nullptr) {
            SendEvent(control, MakeEvent(kUIEventMouseEnter, control, wParam, lParam));
            hover_ = control;
        }
    }
    // A pressed control gets the moves even when the pointer is over another one, which lets it
    // follow a drag.
    CControlUI* target = click_ != nullptr ? click_ : control;
    if (target != nullptr) {
        SendEvent(target, MakeEvent(kUIEventMouseMove, target, wParam, lParam));
    }
}

}  // namespace SkinUI
