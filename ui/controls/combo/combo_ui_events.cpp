/*
 * Translates mouse, keyboard and focus events into the combo's state bits, selection and action.
 * The hot and pushed bits set here are read by PaintStateImage. Keys also arrive from the open
 * pop-up, which forwards them to HandleEvent, so the same code moves the selection whether the box
 * is open or closed. Cases that return end the event; those that break out of the outer switch
 * pass it to CControlUI.
 */
#include "ui/controls/button/button_ui.h"
#include "ui/controls/combo/combo_ui.h"
#include "ui/controls/common/hot_tracking.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

void CComboUI::SelectFromKey(int index)
{
    closeOnSelect_ = false;
    SelectItemAt(index, false, true);
    closeOnSelect_ = true;
}

void CComboUI::HandleEvent(UIEventRecord& event)
{
    // Both paths return, so a combo that takes no mouse input never changes its state bits on a
    // mouse event.
    if (!AcceptsMouse() && IsMouseEvent(event.type)) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CContainerUI::HandleEvent(event);
        }
        return;
    }
    switch (event.type) {
    case kUIEventSetFocus:
    case kUIEventKillFocus:
        RequestRepaint();
        break;
    case kUIEventButtonDown:
        if (IsUsable()) {
            PerformAction();
            // The pushed bit outlasts the button release, which drops only the captured bit;
            // CComboWnd::AfterWindowDestroyed clears it when the pop-up goes.
            state_ |= kButtonPushed | kButtonCaptured;
        }
        return;
    case kUIEventButtonUp:
        if ((state_ & kButtonCaptured) != 0) {
            state_ &= ~static_cast<UINT>(kButtonCaptured);
            RequestRepaint();
        }
        return;
    case kUIEventMouseMove:
    case kUIEventContextMenu:
        return;
    case kUIEventKeyDown:
        if (!AcceptsKeyboard() || !IsUsable()) {
            break;
        }
        switch (event.character) {
        case VK_F4:
            PerformAction();
            break;
        case VK_UP:
        case VK_PRIOR:
            // Page Up steps like Up: with item 3 selected, the search starts at 2.
            SelectFromKey(FindSelectableItem(selectedIndex_ - 1, false));
            break;
        case VK_DOWN:
        case VK_NEXT:
            // With nothing selected selectedIndex_ is -1, so the search starts at item 0.
            SelectFromKey(FindSelectableItem(selectedIndex_ + 1, true));
            break;
        case VK_HOME:
            SelectFromKey(FindSelectableItem(0, false));
            break;
        case VK_END:
            SelectFromKey(FindSelectableItem(GetChildCount() - 1, true));
            break;
        default:
            break;
        }
        return;
    case kUIEventMouseEnter:
    case kUIEventMouseLeave:
        // True means the pointer is still inside the bounds, so the leave is not passed on to the
        // base. The lambda must stay captureless to convert to the plain function pointer the
        // helper takes.
        if (TrackHotState(*this, state_, kButtonHot, event, [](CControlUI& c) { c.RequestRepaint(); })) {
            return;
        }
        break;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

}  // namespace SkinUI
