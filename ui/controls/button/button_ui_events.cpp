/*
 * Turns mouse, keyboard, focus and timer events into the button's state bits, notifications and
 * repaints. A press sets the pushed and captured bits, moves switch the pushed bit as the pointer
 * leaves and returns, and the release runs PerformAction only if it happens inside. Entering and
 * leaving switch the hot bit and start the fade timer, whose ticks move fadeAlpha_ towards the end
 * that the hot bit selects. Cases that break go on to the label, while those that return end here.
 */
#include "ui/controls/button/button_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

void CButtonUI::HandleEvent(UIEventRecord& event)
{
    // A button that takes no mouse input lets its parent handle the event, as if the pointer were
    // over the parent.
    if (IsMouseEvent(event.type) && !AcceptsMouse()) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    const bool inside = ::PtInRect(&position_, event.mousePoint) != FALSE;
    switch (event.type) {
    case kUIEventSetFocus:
    case kUIEventKillFocus:
        RequestRepaint();
        break;
    case kUIEventKeyDown:
        // A key on the focused button is keyboard use of this window.
        if (manager_ != nullptr) {
            manager_->SetFocusCuesShown(true);
        }
        if (AcceptsKeyboard() && IsUsable() && (event.character == VK_SPACE || event.character == VK_RETURN)) {
            PerformAction();
            return;
        }
        break;
    case kUIEventButtonDown:
    case kUIEventDoubleClick:
        if (inside && IsUsable()) {
            // Captured remembers that the press began here, and pushed says that the pointer is
            // inside right now. They are separate so that dragging out and back in restores the
            // pressed look.
            state_ |= kButtonPushed | kButtonCaptured;
            RequestRepaint();
        }
        if (event.type == kUIEventDoubleClick && manager_ != nullptr) {
            manager_->RaiseNotification(this, L"doubblebuttonclick", 0, 0, false);
        }
        return;
    case kUIEventMouseMove:
        if ((state_ & kButtonCaptured) != 0) {
            if (inside) {
                state_ |= kButtonPushed;
            } else {
                state_ &= ~static_cast<UINT>(kButtonPushed);
            }
            RequestRepaint();
        }
        return;
    case kUIEventButtonUp:
        if ((state_ & kButtonCaptured) != 0) {
            // Releasing outside cancels the click, but the bits are cleared either way so the
            // button does not stay pressed.
            if (inside && IsUsable()) {
                PerformAction();
            }
            state_ &= ~static_cast<UINT>(kButtonPushed | kButtonCaptured);
            RequestRepaint();
        }
        return;
    case kUIEventContextMenu:
        if (IsMenuEnabled() && IsUsable() && manager_ != nullptr) {
            manager_->RaiseNotification(this, L"menu", event.wParam, event.lParam, false);
        }
        return;
    case kUIEventMouseEnter:
        if (inside && IsUsable() && (state_ & kButtonHot) == 0) {
            state_ |= kButtonHot;
            RequestRepaint();
        }
        if (fadeStep_ != 0 && manager_ != nullptr) {
            manager_->StartTimer(this, kFadeTimerId, kFadeTimerPeriodMs);
        }
        break;
    case kUIEventMouseLeave:
        // The manager also reports a leave when the mouse moves onto a
        // control floating over the button: it is still over the button then.
        if (inside) {
            // The hot bit stays set, and listening again lets the button hear of the leave that
            // really takes the pointer off it.
            if (manager_ != nullptr) {
                manager_->AddMouseLeaveListener(this);
            }
            return;
        }
        if (IsUsable() && (state_ & kButtonHot) != 0) {
            state_ &= ~static_cast<UINT>(kButtonHot);
            RequestRepaint();
        }
        if (manager_ != nullptr) {
            manager_->RemoveMouseLeaveListener(this);
            if (fadeStep_ != 0) {
                manager_->StartTimer(this, kFadeTimerId, kFadeTimerPeriodMs);
            }
        }
        break;
    // handCursor_ is not tested here, as GetBehaviorFlags asks for cursor events only while it is
    // set.
    case kUIEventSetCursor:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    case kUIEventTimer:
        if (event.wParam == static_cast<WPARAM>(kFadeTimerId)) {
            HandleFadeTick();
            return;
        }
        break;
    case kUIEventRightButtonDown:
        if (manager_ != nullptr) {
            manager_->RaiseNotification(this, L"rightbuttondown", 0, 0, false);
        }
        return;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

// Moves fadeAlpha_ one step towards 0 while hot, else towards 255, and stops the timer at the end.
// With a step of 50 the way down is 255, 205, 155, 105, 55, 5, 0: six ticks, about 180 ms. A
// change of direction halfway carries on from the current value, so the picture does not jump.
void CButtonUI::HandleFadeTick()
{
    bool done = false;
    if ((state_ & kButtonHot) != 0) {
        // Comparing before subtracting keeps the BYTE from wrapping below 0; the test against 255
        // - fadeStep_ guards the upper end likewise.
        if (fadeAlpha_ > fadeStep_) {
            fadeAlpha_ = static_cast<BYTE>(fadeAlpha_ - fadeStep_);
        } else {
            fadeAlpha_ = 0;
            done = true;
        }
    } else if (fadeAlpha_ < 255 - fadeStep_) {
        fadeAlpha_ = static_cast<BYTE>(fadeAlpha_ + fadeStep_);
    } else {
        fadeAlpha_ = 255;
        done = true;
    }
    if (done && manager_ != nullptr) {
        manager_->StopTimer(this, kFadeTimerId);
    }
    RequestRepaint();
}

}  // namespace SkinUI
