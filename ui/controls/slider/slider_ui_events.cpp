/*
 * Turns mouse input into slider values. Both slider classes run the same HandleSliderEvent and
 * pass it different flags. The kButtonCaptured bit in state_ ties a drag together: a press sets
 * it, moves and the release change the value only while it is set, and the release clears it.
 * Events that no case finishes go on to CControlUI::HandleEvent.
 */
#include <cwchar>

#include "ui/controls/common/hot_tracking.h"
#include "ui/controls/button/button_ui.h"
#include "ui/controls/slider/slider_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

enum WheelDirection : WORD { kWheelUp = 0, kWheelDown = 1 };

}  // namespace

void CSliderUI::RaiseValueChanged()
{
    if (manager_ != nullptr) {
        manager_->RaiseNotification(this, L"valuechanged", 0, 0, false);
    }
}

void CSliderUI::HandleEvent(UIEventRecord& event) { HandleSliderEvent(event, false, true); }

void CSliderUI::HandleSliderEvent(UIEventRecord& event, bool reportEveryPress, bool wheel)
{
    // A slider that does not accept the mouse hands mouse events to its parent, so its own state_
    // and value stay untouched.
    if (IsMouseEvent(event.type) && !AcceptsMouse()) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    switch (event.type) {
    case kUIEventButtonDown:
    case kUIEventDoubleClick: {
        if (!IsUsable()) {
            return;
        }
        state_ |= kButtonCaptured;
        const int value = ValueAt(event.mousePoint);
        // A press outside the value range still starts a drag but leaves the value as it was.
        if (value != GetProgressValue() && value >= GetMinValue() && value <= GetMaxValue()) {
            SetProgressValue(value);
        }
        if (reportEveryPress) {
            RaiseValueChanged();
        }
        return;
    }
    case kUIEventButtonUp:
        if ((state_ & kButtonCaptured) != 0) {
            // The release sets the value once more from its own point, then reports it even if
            // nothing changed since the press.
            SetProgressValue(ValueAt(event.mousePoint));
            RaiseValueChanged();
            state_ &= ~static_cast<UINT>(kButtonCaptured);
            RequestRepaint();
            return;
        }
        break;
    case kUIEventContextMenu:
        return;
    case kUIEventScrollWheel:
        if (!wheel) {
            break;
        }
        if (LOWORD(event.wParam) == kWheelUp) {
            // With the default step of 1, a value of 50 is requested as 51 here and as 49 in the
            // opposite direction.
            SetProgressValue(GetProgressValue() + step_);
            RaiseValueChanged();
            return;
        }
        if (LOWORD(event.wParam) == kWheelDown) {
            SetProgressValue(GetProgressValue() - step_);
            RaiseValueChanged();
            return;
        }
        break;
    case kUIEventMouseMove:
        if ((state_ & kButtonCaptured) != 0) {
            SetProgressValue(ValueAt(event.mousePoint));
            // Without immediate mode the value follows the drag silently, and listeners hear of it
            // on release.
            if (immediate_) {
                RaiseValueChanged();
            }
            RequestRepaint();
        }
        return;
    case kUIEventSetCursor: {
        const RECT thumb = GetThumbRect();
        if (IsUsable() && ::PtInRect(&thumb, event.mousePoint)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    }
    case kUIEventMouseEnter:
    case kUIEventMouseLeave:
        if (TrackHotState(*this, state_, kButtonHot, event, [](CControlUI& c) { c.RequestRepaint(); })) {
            return;
        }
        break;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

const wchar_t* CSliderExUI::GetTypeName() const { return L"Sliderex"; }

void* CSliderExUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"Sliderex") == 0) {
        return this;
    }
    return CProgressUI::LookupInterface(name);
}

void CSliderExUI::HandleEvent(UIEventRecord& event) { HandleSliderEvent(event, true, false); }

}  // namespace SkinUI
