/*
 * Input events are fed straight into a scroll bar, and its value and part states are read back
 * afterwards. Send fills an event record and dispatches it, while Tick sends the repeat timer's
 * event by hand, so held buttons and drags advance without real time passing. Order matters in
 * these tests: a press starts a repeat or a drag, a move during a drag gives a new position, and
 * the value follows at the next tick. The release ends both.
 */
#include <gtest/gtest.h>

#include "support/probe_control.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CScrollBarUI;
using SkinUI::UIEventRecord;
using testing_support::DisposeOnExit;

namespace {

// A bar without owner changes only its own value, so the input arithmetic
// shows in it directly. Vertical, 100 high, at (0,0).
class ScrollBarInput : public ::testing::Test {
protected:
    ScrollBarInput()
    {
        bar_.control = new CScrollBarUI;
        bar_->SetBounds(RECT{0, 0, 4, 100});
    }

    void Send(int type, int x, int y, WPARAM wParam = 0)
    {
        UIEventRecord event;
        event.type = type;
        event.sender = bar_.get();
        event.mousePoint = POINT{x, y};
        event.wParam = wParam;
        bar_->DispatchEvent(event);
    }
    void Tick() { Send(SkinUI::kUIEventTimer, 0, 0, CScrollBarUI::kRepeatTimerId); }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            Tick();
        }
    }
    void WithButtons()
    {
        bar_->SetShowFirstButton(true);
        bar_->SetShowSecondButton(true);
    }

    DisposeOnExit<CScrollBarUI> bar_{nullptr};
};

TEST_F(ScrollBarInput, HeldSecondButtonStepsAtOnceThenFromTheSixthTick)
{
    WithButtons();
    // The bar is 4 thick, so the second button covers y 96 to 100 and a press at 98 lands on it.
    // The step of 8 is the default line size.
    Send(SkinUI::kUIEventButtonDown, 2, 98);
    EXPECT_EQ(8, bar_->GetScrollValue());
    EXPECT_NE(0u, bar_->GetSecondButtonState() & SkinUI::kScrollPartPushed);
    // The press has already stepped once. Five ticks pass as a delay before repeating, then the
    // sixth and the seventh each add another 8.
    Ticks(5);
    EXPECT_EQ(8, bar_->GetScrollValue());
    Tick();
    EXPECT_EQ(16, bar_->GetScrollValue());
    Tick();
    EXPECT_EQ(24, bar_->GetScrollValue());
    Send(SkinUI::kUIEventButtonUp, 2, 98);
    EXPECT_EQ(0u, bar_->GetSecondButtonState() & SkinUI::kScrollPartPushed);
    Ticks(8);  // a stray tick after the release repeats nothing
    EXPECT_EQ(24, bar_->GetScrollValue());
}

TEST_F(ScrollBarInput, FirstButtonStepsBackByTheSnapUnit)
{
    WithButtons();
    bar_->SetScrollValue(50, false);
    bar_->SetSnapUnit(10);
    // A double click must act as a press, since Windows reports the second of two quick clicks as
    // one. With the snap unit at 10 the step is 10 instead of 8, so 50 becomes 40.
    Send(SkinUI::kUIEventDoubleClick, 2, 1);
    EXPECT_EQ(40, bar_->GetScrollValue());
    EXPECT_NE(0u, bar_->GetFirstButtonState() & SkinUI::kScrollPartPushed);
    Ticks(6);
    EXPECT_EQ(30, bar_->GetScrollValue());
}

TEST_F(ScrollBarInput, TrackClicksPageByTheBarsLength)
{
    bar_->SetValueRange(500);
    // 100 x 100 / 600 = 16 long at the top: a click below it pages forward.
    Send(SkinUI::kUIEventButtonDown, 2, 90);
    EXPECT_EQ(100, bar_->GetScrollValue());
    Send(SkinUI::kUIEventButtonUp, 2, 90);
    // At value 100 the thumb begins at (100 - 16) x 100 / 500 = 16 and ends at 32. The rectangle
    // is read again because the first page moved it; the old one would put the click in the wrong
    // place.
    const int thumbBottom = bar_->GetThumbRect().bottom;
    Send(SkinUI::kUIEventButtonDown, 2, thumbBottom + 1);
    Send(SkinUI::kUIEventButtonUp, 2, thumbBottom + 1);
    EXPECT_EQ(200, bar_->GetScrollValue());
    Send(SkinUI::kUIEventButtonDown, 2, bar_->GetThumbRect().top - 1);
    EXPECT_EQ(100, bar_->GetScrollValue());
}

TEST_F(ScrollBarInput, ThumbDragMovesTheValueAtTheNextTick)
{
    // Thumb 100 x 100 / 200 = 50 long: 50 pixels of free track for a range of 100.
    ASSERT_EQ(50, bar_->GetThumbRect().bottom);
    Send(SkinUI::kUIEventButtonDown, 2, 20);
    EXPECT_EQ(SkinUI::kScrollPartPushed | SkinUI::kScrollPartDragging,
              bar_->GetThumbState() & (SkinUI::kScrollPartPushed | SkinUI::kScrollPartDragging));
    // The drag is measured from the press at 20: 10 pixels on 50 free ones give 10 x 100 / 50 =
    // 20, and the later move to 45 gives 50. Positions far outside the bar end at 100 and 0.
    Send(SkinUI::kUIEventMouseMove, 2, 30);
    EXPECT_EQ(0, bar_->GetScrollValue());
    Tick();
    EXPECT_EQ(20, bar_->GetScrollValue());
    Send(SkinUI::kUIEventMouseMove, 2, 45);
    Tick();
    EXPECT_EQ(50, bar_->GetScrollValue());
    Send(SkinUI::kUIEventMouseMove, 2, 400);
    Tick();
    EXPECT_EQ(100, bar_->GetScrollValue());
    Send(SkinUI::kUIEventMouseMove, 2, -400);
    Tick();
    EXPECT_EQ(0, bar_->GetScrollValue());
    Send(SkinUI::kUIEventButtonUp, 2, 0);
    EXPECT_EQ(0u, bar_->GetThumbState() & (SkinUI::kScrollPartPushed | SkinUI::kScrollPartDragging));
    // After the release a move and a tick must leave the value alone, or the thumb would go on
    // following the mouse.
    Send(SkinUI::kUIEventMouseMove, 2, 60);
    Tick();
    EXPECT_EQ(0, bar_->GetScrollValue());
}

TEST_F(ScrollBarInput, HorizontalDragFollowsX)
{
    bar_->SetHorizontal(true);
    bar_->SetBounds(RECT{10, 0, 110, 4});
    // The thumb covers x 10 to 60. Moving from 20 to 35 gives 15 x 100 / 50 = 30, and the jump in
    // y to 90 has no influence.
    Send(SkinUI::kUIEventButtonDown, 20, 2);
    Send(SkinUI::kUIEventMouseMove, 35, 90);
    Tick();
    EXPECT_EQ(30, bar_->GetScrollValue());
}

TEST_F(ScrollBarInput, DraggingAThumbThatFillsItsTrackChangesNothing)
{
    // With range 0 the thumb is as long as the track, so there are no free pixels to divide the
    // drag distance by.
    bar_->SetValueRange(0);
    ASSERT_EQ(100, bar_->GetThumbRect().bottom);
    Send(SkinUI::kUIEventButtonDown, 2, 50);
    Send(SkinUI::kUIEventMouseMove, 2, 80);
    Tick();
    EXPECT_EQ(0, bar_->GetScrollValue());
}

TEST_F(ScrollBarInput, DragAcrossAHugeRangeStaysWithinIt)
{
    bar_->SetValueRange(2000000000);
    Send(SkinUI::kUIEventButtonDown, 2, 1);
    Send(SkinUI::kUIEventMouseMove, 2, 90);
    Tick();
    // 89 of 96 free pixels: the value is 89/96 of the range, not an overflowed product.
    EXPECT_EQ(static_cast<int>(89LL * 2000000000 / 96), bar_->GetScrollValue());
}

TEST_F(ScrollBarInput, DisabledBarIgnoresPresses)
{
    WithButtons();
    bar_->SetUsable(false);
    Send(SkinUI::kUIEventButtonDown, 2, 98);
    Ticks(7);
    EXPECT_EQ(0, bar_->GetScrollValue());
    EXPECT_EQ(0u, bar_->GetSecondButtonState());
}

TEST_F(ScrollBarInput, DisablingClearsThePartStates)
{
    WithButtons();
    Send(SkinUI::kUIEventMouseEnter, 2, 10);
    ASSERT_NE(0u, bar_->GetFirstButtonState());
    bar_->SetUsable(false);
    EXPECT_EQ(0u, bar_->GetFirstButtonState());
    EXPECT_EQ(0u, bar_->GetSecondButtonState());
    EXPECT_EQ(0u, bar_->GetThumbState());
}

TEST_F(ScrollBarInput, EnterMakesButtonsHotAndTheThumbWhenUnderThePoint)
{
    WithButtons();
    Send(SkinUI::kUIEventMouseEnter, 2, 80);  // below the thumb
    EXPECT_EQ(SkinUI::kScrollPartHot, bar_->GetFirstButtonState());
    EXPECT_EQ(SkinUI::kScrollPartHot, bar_->GetSecondButtonState());
    EXPECT_EQ(0u, bar_->GetThumbState() & SkinUI::kScrollPartHot);
    Send(SkinUI::kUIEventMouseMove, 2, 10);  // onto the thumb
    EXPECT_NE(0u, bar_->GetThumbState() & SkinUI::kScrollPartHot);
    Send(SkinUI::kUIEventMouseMove, 2, 90);  // off it again
    EXPECT_EQ(0u, bar_->GetThumbState() & SkinUI::kScrollPartHot);

    // A leave event counts by its point: (2,50) lies within the bar, so the states stay, while x =
    // 30 is outside its width of 4 and clears them.
    Send(SkinUI::kUIEventMouseLeave, 2, 50);  // still inside: nothing clears
    EXPECT_EQ(SkinUI::kScrollPartHot, bar_->GetFirstButtonState());
    Send(SkinUI::kUIEventMouseLeave, 30, 50);
    EXPECT_EQ(0u, bar_->GetFirstButtonState());
    EXPECT_EQ(0u, bar_->GetSecondButtonState());
}

}  // namespace
