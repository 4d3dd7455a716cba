/*
 * Routes window messages, control events and text-services notifications. FilterMessage sees the
 * host window's messages first, picks those meant for this control and sends them on through
 * SendToTextServices. The same input may come again as a control event, so HandleEvent swallows
 * the key and mouse button events and deals with focus, timers, cursor and wheel. Notifications
 * travel the other way: HandleTextNotify turns them into "textchanged" or a WM_NOTIFY to the host
 * window. The system caret's position is shared by the blinking and the input method placement.
 */
#include "ui/controls/richedit/rich_edit_ui.h"

#include <windowsx.h>
#include <imm.h>

#include "ui/controls/richedit/txt_win_host.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSEHWHEEL; }

// The range takes in WM_CHAR and the system key messages as well as key down and key up.
bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// The notifications whose header the host window is told about.
bool IsForwardedNotification(DWORD code)
{
    switch (code) {
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
        return true;
    default:
        // These codes are consecutive, and EN_LINK is among them.
        return code >= EN_SAVECLIPBOARD && code <= EN_DRAGDROPDONE;
    }
}

}  // namespace

bool CRichEditUI::RepaintsOnViewChange() { return true; }

HRESULT CRichEditUI::SendToTextServices(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (!host_) {
        return S_FALSE;
    }
    if (message == WM_KEYDOWN && LOWORD(wParam) == VK_RETURN) {
        // A negative GetKeyState result means the key is down. With keepsReturn_ true and
        // keepsCtrlReturn_ false, plain Enter goes into the text while Ctrl+Enter raises "return";
        // with keepsReturn_ false both raise it.
        const bool ctrlDown = GetKeyState(VK_CONTROL) < 0;
        if (!keepsReturn_ || (ctrlDown && !keepsCtrlReturn_)) {
            if (manager_ != nullptr) {
                manager_->RaiseNotification(this, L"return", 0, 0, false);
            }
            // S_OK reports the key as consumed; the caller's result is left untouched.
            return S_OK;
        }
    }
    return host_.get()->TextServices()->TxSendMessage(message, wParam, lParam, result);
}

void CRichEditUI::HandleTextNotify(DWORD code, void* data)
{
    // Tested before the data pointer, because a change is reported without needing its header.
    if (code == EN_CHANGE) {
        if (manager_ != nullptr) {
            manager_->RaiseNotification(this, L"textchanged", 0, 0, false);
        }
        return;
    }
    if (!IsForwardedNotification(code) || data == nullptr || manager_ == nullptr) {
        return;
    }
    HWND window = manager_->HostWindow();
    // The forwarded codes carry a structure that starts with NMHDR. As the control has no window,
    // the header is filled in with the host window and its id, so that the receiver can treat it
    // like one from a native control.
    auto* header = static_cast<NMHDR*>(data);
    header->hwndFrom = window;
    header->idFrom = static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID));
    header->code = code;
    SendMessageW(window, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

void CRichEditUI::BlinkCaret()
{
    // Without focus the phase is left alone, so the caret does not change while another control or
    // window has the keyboard.
    if (!host_ || manager_ == nullptr || !HasFocus() || GetFocus() != manager_->HostWindow()) {
        return;
    }
    caretPhase_ = !caretPhase_;
    POINT caret = {0, 0};
    GetCaretPos(&caret);
    // A caret at (10, 20) that is 1 wide and 16 high gives the area {10, 20, 11, 36}.
    RECT area = {caret.x, caret.y, caret.x + host_.get()->CaretWidth(), caret.y + host_.get()->CaretHeight()};
    const RECT& own = GetBounds();
    if (!IntersectRect(&area, &area, &own)) {
        return;
    }
    // The area is cut down by each ancestor in turn; if nothing remains, the caret is out of sight
    // and no repaint is requested. The phase has already changed by then.
    for (CControlUI* ancestor = GetParentControl(); ancestor != nullptr; ancestor = ancestor->GetParentControl()) {
        const RECT& bounds = ancestor->GetBounds();
        if (!IntersectRect(&area, &area, &bounds)) {
            return;
        }
    }
    manager_->InvalidateArea(area);
}

void CRichEditUI::HandleEvent(UIEventRecord& event)
{
    // A control that takes no mouse input lets its parent handle the event as if the mouse were
    // over the parent.
    if (IsMouseEvent(event.type) && !AcceptsMouse()) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CControlUI::HandleEvent(event);
        }
        return;
    }
    switch (event.type) {
    case kUIEventSetCursor:
        // If the text services set a cursor, the container must not replace it.
        if (IsUsable() && host_ && host_.get()->DoSetCursor(nullptr, event.mousePoint)) {
            return;
        }
        break;
    case kUIEventKillFocus:
    case kUIEventSetFocus: {
        const bool gaining = event.type == kUIEventSetFocus;
        if (host_) {
            // The host is activated before the focus message is sent, for losing focus as well as
            // gaining it.
            host_.get()->ActivateInPlace(nullptr);
            LRESULT ignored = 0;
            host_.get()->TextServices()->TxSendMessage(gaining ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, &ignored);
        }
        focused_ = gaining;
        RequestRepaint();
        return;
    }
    case kUIEventWindowSize:
        if (host_) {
            host_.get()->NeedFreshCaret();
        }
        break;
    case kUIEventTimer:
        // The blink timer belongs to the control; other timers are passed to the text services
        // with their id unchanged.
        if (event.wParam == static_cast<WPARAM>(kCaretTimerId)) {
            BlinkCaret();
        } else if (host_) {
            LRESULT ignored = 0;
            host_.get()->TextServices()->TxSendMessage(WM_TIMER, event.wParam, event.lParam, &ignored);
        }
        return;
    // These reach the text services as raw messages through FilterMessage. Ending here keeps the
    // container from acting on the same input a second time.
    case kUIEventKeyDown:
    case kUIEventKeyUp:
    case kUIEventChar:
    case kUIEventSysKey:
    case kUIEventMouseMove:
    case kUIEventButtonDown:
    case kUIEventButtonUp:
    case kUIEventDoubleClick:
        return;
    case kUIEventScrollWheel:
        // Ctrl with the wheel is left to the text services by the filter, so the container must
        // not scroll as well. A plain wheel takes the opposite way: the filter declines it and the
        // container scrolls.
        if (event.keyState & kUIKeyControl) {
            return;
        }
        break;
    default:
        break;
    }
    CContainerUI::HandleEvent(event);
}

void CRichEditUI::PlaceImeWindow()
{
    // The caller has to make sure that manager_ is set.
    HWND window = manager_->HostWindow();
    HIMC context = ImmGetContext(window);
    if (context == nullptr) {
        return;
    }
    POINT caret = {0, 0};
    GetCaretPos(&caret);
    COMPOSITIONFORM form = {};
    form.dwStyle = CFS_FORCE_POSITION;
    // Places the composition just right of the caret, so the caret is not covered.
    form.ptCurrentPos.x = caret.x + (host_ ? host_.get()->CaretWidth() : 0);
    form.ptCurrentPos.y = caret.y;
    ImmSetCompositionWindow(context, &form);
    LOGFONTW font = {};
    HFONT handle = manager_->FontById(fontIndex_);
    // The input method gets the control's font, so composed text matches the text around it. If no
    // font is found, its own font stays.
    if (handle != nullptr && GetObjectW(handle, sizeof(font), &font) != 0) {
        ImmSetCompositionFontW(context, &font);
    }
    ImmReleaseContext(window, context);
}

// Decides whether a mouse message (or WM_SETCURSOR) is for the text
// services; `take` tells whether it counts as handled when passed on.
bool CRichEditUI::FilterMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& take)
{
    // While the text services hold the capture, the position tests are skipped, so that a
    // selection can be dragged beyond the control's edge.
    const bool capturing = host_ && host_.get()->IsCaptured();
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_SETCURSOR has no position in lParam, and WM_MOUSEWHEEL gives screen coordinates; both are
    // brought to client coordinates for the tests below.
    if (message == WM_SETCURSOR) {
        GetCursorPos(&point);
        ScreenToClient(manager_->HostWindow(), &point);
    } else if (message == WM_MOUSEWHEEL) {
        ScreenToClient(manager_->HostWindow(), &point);
    }
    if (!capturing) {
        // For button messages this control must be the topmost one at the point, not just lie
        // beneath it.
        if (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONUP && manager_->ControlAtPoint(point) != this) {
            return false;
        }
        // The host's rectangle leaves out the scroll bars, so clicks on them go to the bars.
        const RECT& client = host_.get()->ClientRect();
        if (!PtInRect(&client, point) || manager_->IsMouseCaptured()) {
            return false;
        }
    }
    if (message == WM_SETCURSOR) {
        // Passed on but not claimed, so the window's usual cursor handling still runs.
        take = false;
        return true;
    }
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN) {
        if (!manager_->IsActivationSuppressed()) {
            // Keys go to the window with the system focus, so the host window needs it before the
            // control's own focus is of use.
            SetFocus(manager_->HostWindow());
        }
        TakeFocus();
    }
    (void)wParam;
    take = true;
    return true;
}

LRESULT CRichEditUI::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    if (!IsShown() || !IsUsable() || !host_ || manager_ == nullptr) {
        return 0;
    }
    if (IsMouseMessage(message) && !AcceptsMouse()) {
        return 0;
    }
    // Declined here so that it arrives as a wheel event and scrolls the container.
    if (message == WM_MOUSEWHEEL && (LOWORD(wParam) & MK_CONTROL) == 0) {
        return 0;
    }

    bool take = false;
    if (IsMouseMessage(message) || message == WM_SETCURSOR) {
        if (!FilterMouseMessage(message, wParam, lParam, take)) {
            return 0;
        }
    } else if (IsKeyMessage(message)) {
        if (!HasFocus()) {
            return 0;
        }
        take = true;
    } else if (message == WM_IME_STARTCOMPOSITION) {
        if (HasFocus()) {
            PlaceImeWindow();
        }
        // Left unhandled so that the input method carries on with its default processing at the
        // new place.
        return 0;
    } else if (message == WM_CONTEXTMENU) {
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(manager_->HostWindow(), &point);
        if (manager_->ControlAtPoint(point) != this) {
            return 0;
        }
        take = true;
    } else if (message == WM_HELP) {
        take = false;
    } else {
        return 0;
    }

    LRESULT result = 0;
    const HRESULT answer = SendToTextServices(message, wParam, lParam, &result);
    // Read after sending, so a button press that has just started a capture counts.
    const bool mouseWhileCaptured = IsMouseMessage(message) && host_ && host_.get()->IsCaptured();
    // Keys count as handled even when the text services decline them, since they were meant for
    // the focused control. In other cases `handled` keeps the caller's value.
    if (answer == S_OK || IsKeyMessage(message) || message == WM_CHAR || message == WM_IME_CHAR ||
        mouseWhileCaptured) {
        handled = take;
    }
    return result;
}

}  // namespace SkinUI
