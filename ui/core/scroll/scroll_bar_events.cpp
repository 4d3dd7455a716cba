/*
 * Turns mouse and timer events into scrolling. A press starts a repeat timer and marks the button
 * or thumb that was hit. During a drag, mouse moves only update dragDelta_, and the next timer
 * tick turns it into a position, so the content follows at the timer's pace. The same ticks repeat
 * a held button or track press until the release stops the timer. With an owner, scrolling goes
 * through the owner; without one, the bar changes its own value.
 */
#include <cstdint>
#include <limits>

#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// Held buttons start repeating only after this many ticks (300 ms).
constexpr int kTicksBeforeRepeat = 5;

// These helpers reduce points and rectangles to the scrolling axis, so the code below can serve
// both orientations.
int Along(const POINT& point, bool horizontal) { return horizontal ? point.x : point.y; }
int StartOf(const RECT& rect, bool horizontal) { return horizontal ? rect.left : rect.top; }
int EndOf(const RECT& rect, bool horizontal) { return horizontal ? rect.right : rect.bottom; }

}  // namespace

void CScrollBarUI::PassToOwner(UIEventRecord& event)
{
    if (owner_ != nullptr) {
        owner_->HandleEvent(event);
    } else {
        CControlUI::HandleEvent(event);
    }
}

void CScrollBarUI::ScrollLines(bool forward)
{
    if (owner_ == nullptr) {
        // Without an owner the bar moves its own value by one line step, negative for backward.
        SetScrollValue(value_ + (forward ? GetLineStep() : -GetLineStep()), true);
    } else if (horizontal_) {
        forward ? owner_->ScrollLineRight() : owner_->ScrollLineLeft();
    } else {
        forward ? owner_->ScrollLineDown() : owner_->ScrollLineUp();
    }
}

void CScrollBarUI::ScrollPage(bool forward)
{
    if (owner_ == nullptr) {
        // A page is the full length of the bar, including the space its buttons take.
        const int page = horizontal_ ? GetBoundsWidth() : GetBoundsHeight();
        SetScrollValue(value_ + (forward ? page : -page), true);
    } else if (horizontal_) {
        forward ? owner_->ScrollPageRight() : owner_->ScrollPageLeft();
    } else {
        forward ? owner_->ScrollPageDown() : owner_->ScrollPageUp();
    }
}

void CScrollBarUI::HandleEvent(UIEventRecord& event)
{
    // A bar that does not accept the mouse lets these events through to its owner, so it neither
    // scrolls nor changes state.
    if (!AcceptsMouse() && IsMouseEvent(event.type)) {
        PassToOwner(event);
        return;
    }
    switch (event.type) {
    case kUIEventButtonDown:
    case kUIEventDoubleClick:
        OnButtonDown(event);
        return;
    case kUIEventMouseMove:
        OnMouseMove(event);
        return;
    case kUIEventTimer:
        // Ticks of other timers are not consumed; they go on to the owner.
        if (event.wParam == kRepeatTimerId) {
            OnTimerTick();
            return;
        }
        break;
    case kUIEventButtonUp:
        OnButtonUp();
        return;
    case kUIEventMouseEnter:
        OnMouseEnter(event);
        break;
    case kUIEventMouseLeave:
        // True means the pointer is still over the bar, so the owner is not told of a leave.
        if (OnMouseLeave(event)) {
            return;
        }
        break;
    // Focus and context menu events stop here and do not reach the owner.
    case kUIEventContextMenu:
    case kUIEventKillFocus:
    case kUIEventSetFocus:
        return;
    default:
        break;
    }
    PassToOwner(event);
}

void CScrollBarUI::OnButtonDown(UIEventRecord& event)
{
    if (!IsUsable()) {
        return;
    }
    // Clears what an earlier press left behind. The first tick of a new drag then keeps the start
    // value until the mouse moves, and the repeat delay starts afresh.
    dragDelta_ = 0;
    tickCount_ = 0;
    // The timer is started whichever part was hit, because dragging depends on its ticks as well.
    if (manager_ != nullptr) {
        manager_->StartTimer(this, kRepeatTimerId, kRepeatTimerPeriodMs);
    }
    const POINT& point = event.mousePoint;
    if (PtInRect(&firstButtonRect_, point)) {
        firstButtonState_ |= kScrollPartPushed;
        ScrollLines(false);
    } else if (PtInRect(&secondButtonRect_, point)) {
        secondButtonState_ |= kScrollPartPushed;
        ScrollLines(true);
    } else if (PtInRect(&thumbRect_, point)) {
        thumbState_ |= kScrollPartPushed | kScrollPartDragging;
        // Origin and start value stay fixed for the whole drag. Each move is measured from the
        // press, so rounding errors do not add up.
        dragOrigin_ = point;
        dragStartValue_ = value_;
    } else if (Along(point, horizontal_) < StartOf(thumbRect_, horizontal_)) {
        ScrollPage(false);
    } else {
        ScrollPage(true);
    }
    RequestRepaint();
}

void CScrollBarUI::OnMouseMove(UIEventRecord& event)
{
    if ((thumbState_ & kScrollPartDragging) != 0) {
        const int length = horizontal_ ? GetBoundsWidth() : GetBoundsHeight();
        const int thumb = EndOf(thumbRect_, horizontal_) - StartOf(thumbRect_, horizontal_);
        const int buttons = (firstButtonShown_ ? 1 : 0) + (secondButtonShown_ ? 1 : 0);
        // The pixels the thumb can travel, with each shown button counted as one Thickness(). A
        // bar of length 200 with a thumb of 40 and two buttons of 16 leaves 128.
        const int freeTrack = length - thumb - Thickness() * buttons;
        // A thumb that fills its track (or a track with no room) cannot move.
        if (freeTrack <= 0) {
            return;
        }
        const int64_t moved = Along(event.mousePoint, horizontal_) - Along(dragOrigin_, horizontal_);
        // Multiplying first keeps the fraction: with 128 free pixels and a range of 1280, a move
        // of 10 gives 100, while 10 / 128 alone would be 0. The 64-bit product avoids int
        // overflow.
        const int64_t delta = moved * range_ / freeTrack;
        const int64_t limit = std::numeric_limits<int>::max();
        dragDelta_ = static_cast<int>(delta > limit ? limit : (delta < -limit ? -limit : delta));
        return;
    }
    const bool inThumb = PtInRect(&thumbRect_, event.mousePoint) != FALSE;
    const bool hot = (thumbState_ & kScrollPartHot) != 0;
    // Repaints only when the hot state changes, not on each move. Becoming hot requires a usable
    // bar; losing it does not.
    if (inThumb && !hot && IsUsable()) {
        thumbState_ |= kScrollPartHot;
        RequestRepaint();
    } else if (!inThumb && hot) {
        thumbState_ &= ~static_cast<UINT>(kScrollPartHot);
        RequestRepaint();
    }
}

void CScrollBarUI::OnTimerTick()
{
    ++tickCount_;
    // Dragging comes before the delay check below, so it takes effect from the first tick.
    if ((thumbState_ & kScrollPartDragging) != 0) {
        // The drag start plus the delta may pass the int range only at its edge.
        const int64_t target = static_cast<int64_t>(dragStartValue_) + dragDelta_;
        // Only the upper end is clamped. The delta is never below minus the largest int, so a
        // start value of zero or more cannot pass the lower end.
        const int value = static_cast<int>(target > std::numeric_limits<int>::max()
                                               ? std::numeric_limits<int>::max()
                                               : target);
        if (owner_ != nullptr) {
            // The current offset is read first so that the other axis keeps its position.
            SIZE offset = owner_->GetScrollOffset();
            (horizontal_ ? offset.cx : offset.cy) = value;
            owner_->SetScrollOffset(offset);
        } else {
            SetScrollValue(value, true);
        }
        RequestRepaint();
        return;
    }
    // The press itself has already scrolled once; with a limit of 5, the sixth tick is the first
    // to repeat.
    if (tickCount_ <= kTicksBeforeRepeat) {
        return;
    }
    // The pushed bit alone decides, so a button keeps repeating even when the cursor has moved off
    // it.
    if ((firstButtonState_ & kScrollPartPushed) != 0) {
        ScrollLines(false);
        return;
    }
    if ((secondButtonState_ & kScrollPartPushed) != 0) {
        ScrollLines(true);
        return;
    }
    if (manager_ == nullptr) {
        return;
    }
    // Neither thumb nor button is held, so the track was pressed. The live cursor position is
    // used, converted to the host window's client coordinates to match the part rectangles.
    POINT cursor = {0, 0};
    if (!GetCursorPos(&cursor) || !ScreenToClient(manager_->HostWindow(), &cursor)) {
        return;
    }
    const int along = Along(cursor, horizontal_);
    // Paging pauses once the thumb lies under the cursor, since neither branch applies then. It
    // resumes if the cursor moves past either end.
    if (along < StartOf(thumbRect_, horizontal_)) {
        ScrollPage(false);
    } else if (along > EndOf(thumbRect_, horizontal_)) {
        ScrollPage(true);
    }
}

void CScrollBarUI::OnButtonUp()
{
    tickCount_ = 0;
    dragDelta_ = 0;
    // The timer stops on every release, before the early return below, so a press on the track
    // ends its repeating too.
    if (manager_ != nullptr) {
        manager_->StopTimer(this, kRepeatTimerId);
    }
    const UINT dragBits = kScrollPartDragging | kScrollPartPushed;
    // At most one part is released, with the thumb checked first. After a track press none of
    // these bits is set, and no repaint is needed.
    if ((thumbState_ & dragBits) != 0) {
        thumbState_ &= ~dragBits;
    } else if ((firstButtonState_ & kScrollPartPushed) != 0) {
        firstButtonState_ &= ~static_cast<UINT>(kScrollPartPushed);
    } else if ((secondButtonState_ & kScrollPartPushed) != 0) {
        secondButtonState_ &= ~static_cast<UINT>(kScrollPartPushed);
    } else {
        return;
    }
    RequestRepaint();
}

void CScrollBarUI::OnMouseEnter(UIEventRecord& event)
{
    if (!PtInRect(&position_, event.mousePoint) || !IsUsable()) {
        return;
    }
    // Both buttons turn hot wherever the pointer enters the bar, but the thumb only when the
    // pointer is over it.
    firstButtonState_ |= kScrollPartHot;
    secondButtonState_ |= kScrollPartHot;
    if (PtInRect(&thumbRect_, event.mousePoint)) {
        thumbState_ |= kScrollPartHot;
    }
    RequestRepaint();
}

bool CScrollBarUI::OnMouseLeave(UIEventRecord& event)
{
    // A leave event whose point is still inside the bar is not a real leave: the hot bits stay,
    // and the bar registers again to hear of the next one.
    if (PtInRect(&position_, event.mousePoint)) {
        if (manager_ != nullptr) {
            manager_->AddMouseLeaveListener(this);
        }
        return true;
    }
    if (IsUsable()) {
        const UINT hot = kScrollPartHot;
        firstButtonState_ &= ~hot;
        secondButtonState_ &= ~hot;
        thumbState_ &= ~hot;
        RequestRepaint();
    }
    // The pointer has really left, so the bar no longer needs leave notices. Returning false lets
    // HandleEvent pass the event to the owner.
    if (manager_ != nullptr) {
        manager_->RemoveMouseLeaveListener(this);
    }
    return false;
}

}  // namespace SkinUI
