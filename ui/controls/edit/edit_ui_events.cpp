/*
 * Routes the edit's events and opens the native edit on demand. Focus opens it, and so does a
 * click on a focused control whose native edit has closed; with one open, a click is passed on to
 * it unless auto-select is on, and wheel events are swallowed. Enter and leave events keep the hot
 * bit in state_, and events that are not consumed end in the label's handler.
 */
#include "ui/controls/edit/edit_ui.h"
#include "ui/controls/edit/edit_wnd.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

// Call it only with nativeEdit_ null: the pointer is overwritten, and an edit already open would
// lose its link.
void CEditUI::OpenNativeEdit()
{
    nativeEdit_ = new CEditWnd;
    // Init deletes the object again (clearing nativeEdit_) when no window
    // can be made.
    nativeEdit_->Init(this);
}

void CEditUI::HandleEvent(UIEventRecord& event)
{
    // With the mouse turned off, mouse events belong to the parent, or to the label's handler when
    // there is none.
    if (IsMouseEvent(event.type) && !AcceptsMouse()) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    const bool inside = PtInRect(&position_, event.mousePoint) != FALSE;
    switch (event.type) {
    case kUIEventSetCursor:
        if (IsUsable()) {
            SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
            return;
        }
        break;
    case kUIEventWindowSize:
        if (nativeEdit_ != nullptr && manager_ != nullptr) {
            manager_->DeferFocus(this);
        }
        break;
    case kUIEventScrollWheel:
        if (nativeEdit_ != nullptr) {
            return;
        }
        break;
    case kUIEventSetFocus:
        if (IsUsable()) {
            if (nativeEdit_ != nullptr) {
                return;
            }
            OpenNativeEdit();
            RequestRepaint();
        }
        break;
    case kUIEventKillFocus:
        if (IsUsable()) {
            RequestRepaint();
        }
        break;
    case kUIEventButtonDown:
    case kUIEventDoubleClick:
    case kUIEventRightButtonDown:
        if (!IsUsable()) {
            return;
        }
        if (manager_ != nullptr) {
            manager_->EndMouseCapture();
        }
        if (HasFocus() && nativeEdit_ == nullptr) {
            OpenNativeEdit();
            return;
        }
        // With auto-select on, the click is not forwarded, since it would drop the selection.
        if (nativeEdit_ != nullptr && !autoSelectAll_) {
            HWND window = nativeEdit_->GetHWND();
            const RECT padding = GetTextMargins();
            const int x = event.mousePoint.x - position_.left + padding.left;
            const int y = event.mousePoint.y - position_.top + padding.top;
            SendMessageW(window, EM_SETSEL, 0, 0);
            SendMessageW(window, WM_LBUTTONDOWN, event.wParam, MAKELPARAM(x, y));
        }
        return;
    case kUIEventMouseMove:
    case kUIEventButtonUp:
    case kUIEventContextMenu:
        return;
    case kUIEventMouseEnter:
        if (inside && IsUsable() && (state_ & kStateHot) == 0) {
            state_ |= kStateHot;
            RequestRepaint();
        }
        break;
    case kUIEventMouseLeave:
        // The pointer may only have moved onto the native edit above the control, so it stays hot
        // and listens for the next leave.
        if (inside) {
            if (manager_ != nullptr) {
                manager_->AddMouseLeaveListener(this);
            }
            return;
        }
        if (IsUsable() && (state_ & kStateHot) != 0) {
            state_ &= ~kStateHot;
            RequestRepaint();
        }
        if (manager_ != nullptr) {
            manager_->RemoveMouseLeaveListener(this);
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

}  // namespace SkinUI
