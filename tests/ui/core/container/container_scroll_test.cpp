/*
 * Checks how a container decides which scroll bars to show, how it sets their ranges, and how
 * steps, pages, wheel, keys and the bars themselves change the scroll offset. Most tests use a
 * MeasuredContainer, whose required size is set by the test and which counts its layouts;
 * SetBounds compares that size with the room available, updates the bars and lays out again if
 * that changed the children's area or position. The scroll value lives in the bars, and ordinary
 * children move opposite to it. Input is simulated by handing event records straight to
 * DispatchEvent, so bars and container must already be laid out by then.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "support/measured_container.h"
#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "support/rect_compare.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using SkinUI::CScrollBarUI;
using SkinUI::UIEventRecord;
using testing_support::DisposeOnExit;
using testing_support::MeasuredContainer;
using testing_support::SameRect;

namespace {

// Holds one container with one ordinary child and no bars. Tests add the bars they need by
// attribute and then call LayOut, because the bars are measured during SetBounds.
class ContainerScrollBars : public ::testing::Test {
protected:
    ContainerScrollBars()
    {
        // The holder starts out empty and is filled here, before anything goes through
        // container_->; from then on it disposes of the container when the test ends.
        container_.control = new MeasuredContainer;
        child_ = new CControlUI;
        container_->AppendChild(child_);
        container_->AttachManager(nullptr, nullptr, false);
    }

    // Pretends that the children need the given size and lays the container out. The counter is
    // cleared just before SetBounds, so layouts covers this one call. The bounds are the same each
    // time, which means SetBounds has to measure again even when the rectangle hasn't changed.
    void LayOut(int requiredWidth, int requiredHeight)
    {
        container_->required = SIZE{requiredWidth, requiredHeight};
        container_->layouts = 0;
        container_->SetBounds(kBounds);
    }

    CScrollBarUI* Vertical() const { return container_->GetVertScrollBar(); }
    CScrollBarUI* Horizontal() const { return container_->GetHorzScrollBar(); }

    static constexpr RECT kBounds = {0, 0, 200, 300};
    DisposeOnExit<MeasuredContainer> container_{nullptr};
    CControlUI* child_ = nullptr;
};

// Before C++17 a static constexpr member that is bound to a reference, as when a RECT is copied,
// needs this definition outside the class, or linking can fail.
constexpr RECT ContainerScrollBars::kBounds;

TEST_F(ContainerScrollBars, VerticalBarShowsWithTheExcessAndTheContentNarrows)
{
    container_->ApplyAttribute(L"vscrollbarstyle", L"width=\"10\"");
    LayOut(0, 100);
    EXPECT_FALSE(Vertical()->IsShown());
    EXPECT_PRED2(SameRect, RECT({0, 0, 200, 300}), child_->GetBounds());

    // The range is the excess, 500 - 300 = 200. The first layout gave the child the full width;
    // once the bar shows, a second one narrows it to 200 - 10 = 190.
    LayOut(0, 500);
    EXPECT_TRUE(Vertical()->IsShown());
    EXPECT_EQ(200, Vertical()->GetValueRange());
    EXPECT_EQ(0, Vertical()->GetScrollValue());
    EXPECT_EQ(2, container_->layouts);  // laid out again once the bar showed
    EXPECT_PRED2(SameRect, RECT({190, 0, 200, 300}), Vertical()->GetBounds());
    EXPECT_EQ(190, child_->GetBounds().right);
    EXPECT_EQ(SIZE({0, 200}).cy, container_->GetScrollExtent().cy);

    // 250 fits into 300, so the bar hides, its range falls back to 0 and the child regains the
    // full width.
    LayOut(0, 250);
    EXPECT_FALSE(Vertical()->IsShown());
    EXPECT_EQ(0, Vertical()->GetValueRange());
    EXPECT_EQ(200, child_->GetBounds().right);
    EXPECT_EQ(0, container_->GetScrollExtent().cy);
}

TEST_F(ContainerScrollBars, ShrinkingExcessLowersTheValueAndLaysOutAgain)
{
    container_->ApplyAttribute(L"vscrollbar", L"true");
    LayOut(0, 500);
    container_->SetScrollOffset(SIZE{0, 150});
    EXPECT_EQ(150, Vertical()->GetScrollValue());
    // The excess drops to 350 - 300 = 50, below the value of 150, so the value is lowered to 50.
    // The children were already placed by the old value, hence the second layout.
    LayOut(0, 350);
    EXPECT_EQ(50, Vertical()->GetValueRange());
    EXPECT_EQ(50, Vertical()->GetScrollValue());
    EXPECT_EQ(2, container_->layouts);
    // The child follows the new value: its top is 50 above the container.
    EXPECT_EQ(-50, child_->GetBounds().top);

    LayOut(0, 400);  // a larger range keeps the value: no second layout
    EXPECT_EQ(100, Vertical()->GetValueRange());
    EXPECT_EQ(50, Vertical()->GetScrollValue());
    EXPECT_EQ(1, container_->layouts);
}

TEST_F(ContainerScrollBars, HorizontalBarAloneFollowsTheRequiredWidth)
{
    container_->ApplyAttribute(L"hscrollbar", L"true");
    LayOut(150, 0);
    EXPECT_FALSE(Horizontal()->IsShown());
    // 260 - 200 = 60 is the range. The bar has its default height of 4 and takes 296 to 300 at the
    // bottom.
    LayOut(260, 0);
    EXPECT_TRUE(Horizontal()->IsShown());
    EXPECT_EQ(60, Horizontal()->GetValueRange());
    EXPECT_PRED2(SameRect, RECT({0, 296, 200, 300}), Horizontal()->GetBounds());
    EXPECT_EQ(296, child_->GetBounds().bottom);
    // A required width equal to the available one is no excess, so the bar hides.
    LayOut(200, 0);
    EXPECT_FALSE(Horizontal()->IsShown());
    EXPECT_EQ(300, child_->GetBounds().bottom);
}

TEST_F(ContainerScrollBars, BothBarsMeasureAgainstEachOther)
{
    container_->ApplyAttribute(L"vscrollbarstyle", L"width=\"10\"");
    container_->ApplyAttribute(L"hscrollbarstyle", L"height=\"10\"");
    LayOut(100, 100);
    EXPECT_FALSE(Vertical()->IsShown());
    EXPECT_FALSE(Horizontal()->IsShown());

    LayOut(400, 500);
    ASSERT_TRUE(Vertical()->IsShown());
    ASSERT_TRUE(Horizontal()->IsShown());
    EXPECT_EQ(210, Vertical()->GetValueRange());    // 500 - (300 - 10)
    EXPECT_EQ(210, Horizontal()->GetValueRange());  // 400 - (200 - 10)
    EXPECT_PRED2(SameRect, RECT({190, 0, 200, 290}), Vertical()->GetBounds());
    EXPECT_PRED2(SameRect, RECT({0, 290, 190, 300}), Horizontal()->GetBounds());
    EXPECT_PRED2(SameRect, RECT({0, 0, 190, 290}), container_->GetContentRect());

    // Only the height overflows now: the horizontal bar goes, the vertical
    // one measures against the full height.
    LayOut(150, 500);
    EXPECT_FALSE(Horizontal()->IsShown());
    EXPECT_EQ(200, Vertical()->GetValueRange());
    EXPECT_PRED2(SameRect, RECT({190, 0, 200, 300}), Vertical()->GetBounds());

    // A width that needs the bar only once the vertical bar takes its share.
    LayOut(195, 100);
    EXPECT_FALSE(Vertical()->IsShown());
    EXPECT_FALSE(Horizontal()->IsShown());
}

// A floating container takes its bounds relative to its parent but reports them with the parent's
// origin added. The second layout must start again from the relative rectangle; feeding the
// reported one back would add the outer origin of 50 twice and put the left edge at 110 instead of
// 60.
TEST(ContainerScrollBarsFloating, FloatingContainerIsLaidOutAgainWhereItIs)
{
    DisposeOnExit<SkinUI::CContainerUI> outer(new SkinUI::CContainerUI);
    auto* inner = new MeasuredContainer;
    inner->ApplyAttributeString(L"float=\"true\" pos=\"10,10,210,110\" vscrollbar=\"true\"");
    outer->AppendChild(inner);
    outer->AttachManager(nullptr, nullptr, false);
    outer->SetBounds(RECT{50, 50, 350, 350});
    // A required height of exactly 100 fits the 100 high container, so the bar starts hidden and
    // the next SetBounds has to show it.
    inner->required = SIZE{0, 100};
    inner->SetBounds(RECT{10, 10, 210, 110});  // hides the bar: laid out again
    inner->required = SIZE{0, 500};
    inner->layouts = 0;
    inner->SetBounds(RECT{10, 10, 210, 110});  // shows it: laid out again
    EXPECT_EQ(2, inner->layouts);
    EXPECT_TRUE(inner->GetVertScrollBar()->IsShown());
    EXPECT_EQ(400, inner->GetVertScrollBar()->GetValueRange());
    EXPECT_PRED2(SameRect, RECT({60, 60, 260, 160}), inner->GetBounds());
}

// Without configured bars the required size has no effect: one layout, and the child keeps the
// container's rectangle although 900 x 900 would not fit.
TEST_F(ContainerScrollBars, NoBarsNoChange)
{
    LayOut(900, 900);
    EXPECT_EQ(nullptr, Vertical());
    EXPECT_EQ(nullptr, Horizontal());
    EXPECT_EQ(1, container_->layouts);
    EXPECT_PRED2(SameRect, RECT({0, 0, 200, 300}), child_->GetBounds());
}

TEST_F(ContainerScrollBars, ConfiguringCreatesOwnedBarsAndDropsThem)
{
    container_->ApplyAttribute(L"vscrollbar", L"true");
    container_->ApplyAttribute(L"hscrollbar", L"true");
    ASSERT_NE(nullptr, Vertical());
    ASSERT_NE(nullptr, Horizontal());
    EXPECT_EQ(container_.get(), Vertical()->GetOwner());
    EXPECT_FALSE(Vertical()->IsHorizontal());
    EXPECT_TRUE(Horizontal()->IsHorizontal());
    EXPECT_EQ(0, Vertical()->GetValueRange());
    container_->ApplyAttribute(L"vscrollbar", L"false");
    EXPECT_EQ(nullptr, Vertical());
    EXPECT_NE(nullptr, Horizontal());  // kept
    // Here "no" drops the bar just as "false" does above. Each bar goes on its own, without
    // touching the other.
    container_->ApplyAttribute(L"hscrollbar", L"no");
    EXPECT_EQ(nullptr, Horizontal());
}

// Scrolling: a container 200 x 300 whose children need 600 x 900.
class ContainerScrolling : public ContainerScrollBars {
protected:
    // Both bars are shown and 4 thick, so the ranges are 600 - (200 - 4) = 404 across and 900 -
    // (300 - 4) = 604 down. The container is attached again for the floating child, which the base
    // constructor didn't know about.
    ContainerScrolling()
    {
        container_->ApplyAttribute(L"vscrollbar", L"true");
        container_->ApplyAttribute(L"hscrollbar", L"true");
        floating_ = new CControlUI;
        floating_->ApplyAttributeString(L"float=\"true\" pos=\"5,5,25,25\"");
        container_->AppendChild(floating_);
        container_->AttachManager(nullptr, nullptr, false);
        LayOut(600, 900);
    }

    // The event goes straight to the container, with no window involved. The default point 50, 50
    // lies over the content, clear of both bars, which matters for the wheel.
    void Send(int type, WPARAM wParam, POINT point = {50, 50})
    {
        UIEventRecord event;
        event.type = type;
        event.sender = container_.get();
        event.wParam = wParam;
        event.mousePoint = point;
        container_->DispatchEvent(event);
    }

    CControlUI* floating_ = nullptr;
};

TEST_F(ContainerScrolling, OffsetMovesOrdinaryChildrenButNotFloatingOnes)
{
    const RECT childBefore = child_->GetBounds();
    const RECT floatingBefore = floating_->GetBounds();
    container_->SetScrollOffset(SIZE{30, 40});
    EXPECT_EQ(30, container_->GetScrollOffset().cx);
    EXPECT_EQ(40, container_->GetScrollOffset().cy);
    RECT expected = childBefore;
    OffsetRect(&expected, -30, -40);
    EXPECT_PRED2(SameRect, expected, child_->GetBounds());
    EXPECT_PRED2(SameRect, floatingBefore, floating_->GetBounds());

    // A negative offset becomes 0 and one that is too large becomes the range, 604. Compared with
    // the earlier offset of 30, 40 the child moves right by 30 and up by 604 - 40 = 564.
    container_->SetScrollOffset(SIZE{-100, 5000});  // clamped into the ranges
    EXPECT_EQ(0, container_->GetScrollOffset().cx);
    EXPECT_EQ(Vertical()->GetValueRange(), container_->GetScrollOffset().cy);
    OffsetRect(&expected, 30, 40 - Vertical()->GetValueRange());
    EXPECT_PRED2(SameRect, expected, child_->GetBounds());
}

TEST_F(ContainerScrolling, StepsWithoutAWindowUseEightOrTheScrollUnit)
{
    container_->ScrollLineDown();
    EXPECT_EQ(8, container_->GetScrollOffset().cy);
    container_->ScrollLineRight();
    EXPECT_EQ(8, container_->GetScrollOffset().cx);
    Vertical()->ApplyAttribute(L"scrollunit", L"30");
    Horizontal()->ApplyAttribute(L"scrollunit", L"25");
    // Back to the start, or the old step of 8 would still be part of the offsets checked below.
    container_->ScrollToTop();
    container_->ScrollToLeftEnd();
    container_->ScrollLineDown();
    container_->ScrollLineRight();
    EXPECT_EQ(30, container_->GetScrollOffset().cy);
    EXPECT_EQ(25, container_->GetScrollOffset().cx);
    container_->ScrollLineUp();
    container_->ScrollLineLeft();
    EXPECT_EQ(0, container_->GetScrollOffset().cy);
    EXPECT_EQ(0, container_->GetScrollOffset().cx);
}

// In a window a line is the default font's text height plus 8.
TEST(ContainerScrollingInWindow, LineIsTheFontHeightPlusEightUnlessAScrollUnitIsSet)
{
    testing_support::TestHostWindow host(100, 100, false);
    auto* root = new MeasuredContainer;
    root->ApplyAttribute(L"vscrollbar", L"true");
    root->AppendChild(new CControlUI);
    host.manager().AttachRoot(root);
    root->required = SIZE{0, 900};
    root->SetBounds(RECT{0, 0, 100, 100});
    SkinUI::UIFontRecord* font = host.manager().FontRecordById(-1);
    ASSERT_GT(font->metrics.tmHeight, 0);
    const LONG measured = font->metrics.tmHeight;
    // A fixed height makes the step 16 + 8 = 24 whatever font the machine has. The record belongs
    // to the window's manager, so the measured height is put back right after the step.
    font->metrics.tmHeight = 16;
    root->ScrollLineDown();
    font->metrics.tmHeight = measured;
    EXPECT_EQ(24, root->GetScrollOffset().cy);
    EXPECT_EQ(-24, root->GetChildAt(0)->GetBounds().top);
    root->ScrollToTop();
    // A scroll unit replaces the font based step altogether: 30, not 30 + 8.
    root->GetVertScrollBar()->ApplyAttribute(L"scrollunit", L"30");
    root->ScrollLineDown();
    EXPECT_EQ(30, root->GetScrollOffset().cy);
    EXPECT_EQ(-30, root->GetChildAt(0)->GetBounds().top);
}

// The lists are registered and the root is attached before the bars are created, since a new bar
// takes its class list from the window's manager. Each list reaches its own kind of bar: the
// second button shows on the horizontal one alone.
TEST(ContainerScrollBarsInWindow, NewBarsTakeTheWindowsClassAttributeLists)
{
    testing_support::TestHostWindow host(100, 100, false);
    host.manager().SetClassAttributeList(L"VScrollBar", L"width=\"9\" linesize=\"5\"");
    host.manager().SetClassAttributeList(L"HScrollBar", L"height=\"7\" showbutton2=\"true\"");
    auto* root = new SkinUI::CContainerUI;
    host.manager().AttachRoot(root);
    root->ApplyAttributeString(L"vscrollbar=\"true\" hscrollbar=\"true\"");
    ASSERT_NE(nullptr, root->GetVertScrollBar());
    ASSERT_NE(nullptr, root->GetHorzScrollBar());
    EXPECT_EQ(9, root->GetVertScrollBar()->GetFixedCx());
    EXPECT_EQ(5, root->GetVertScrollBar()->GetLineSize());
    EXPECT_EQ(7, root->GetHorzScrollBar()->GetFixedCy());
    EXPECT_TRUE(root->GetHorzScrollBar()->IsSecondButtonShown());
    EXPECT_FALSE(root->GetVertScrollBar()->IsSecondButtonShown());
    EXPECT_EQ(&host.manager(), root->GetVertScrollBar()->GetOwnerManager());
}

TEST_F(ContainerScrolling, PagesAreTheContentSizeAndEndsTheRanges)
{
    container_->ApplyAttribute(L"inset", L"1,2,3,4");
    LayOut(600, 900);
    container_->ScrollPageDown();
    // The height less the top and bottom inset and the 4 pixels of the horizontal bar, 290 in all.
    // The page to the right works out the same way, 200 - 1 - 3 - 4 = 192.
    EXPECT_EQ(300 - 2 - 4 - 4, container_->GetScrollOffset().cy);
    container_->ScrollPageRight();
    EXPECT_EQ(200 - 1 - 3 - 4, container_->GetScrollOffset().cx);
    container_->ScrollPageUp();
    container_->ScrollPageLeft();
    EXPECT_EQ(0, container_->GetScrollOffset().cy);
    EXPECT_EQ(0, container_->GetScrollOffset().cx);
    container_->ScrollToBottom();
    container_->ScrollToRightEnd();
    EXPECT_EQ(container_->GetScrollExtent().cy, container_->GetScrollOffset().cy);
    EXPECT_EQ(container_->GetScrollExtent().cx, container_->GetScrollOffset().cx);
    EXPECT_GT(container_->GetScrollExtent().cy, 0);
}

// A wParam of 1 scrolls forward and 0 scrolls back, each by one line. The point decides the
// direction: over the horizontal bar the same event moves cx and leaves cy alone.
TEST_F(ContainerScrolling, WheelScrollsVerticallyUnlessOverTheHorizontalBar)
{
    Send(SkinUI::kUIEventScrollWheel, 1);
    EXPECT_EQ(8, container_->GetScrollOffset().cy);
    Send(SkinUI::kUIEventScrollWheel, 0);
    EXPECT_EQ(0, container_->GetScrollOffset().cy);
    const RECT bar = Horizontal()->GetBounds();
    Send(SkinUI::kUIEventScrollWheel, 1, POINT{bar.left + 5, bar.top + 1});
    EXPECT_EQ(8, container_->GetScrollOffset().cx);
    EXPECT_EQ(0, container_->GetScrollOffset().cy);
    Send(SkinUI::kUIEventScrollWheel, 7);  // neither up nor down
    EXPECT_EQ(0, container_->GetScrollOffset().cy);
}

TEST_F(ContainerScrolling, WheelWithOnlyAHorizontalBarScrollsHorizontally)
{
    container_->ApplyAttribute(L"vscrollbar", L"false");
    // Laid out again after the vertical bar is dropped, so that the horizontal range is measured
    // against the new content width.
    LayOut(600, 900);
    Send(SkinUI::kUIEventScrollWheel, 1);
    EXPECT_EQ(8, container_->GetScrollOffset().cx);
    Send(SkinUI::kUIEventScrollWheel, 0);
    EXPECT_EQ(0, container_->GetScrollOffset().cx);
}

TEST_F(ContainerScrolling, WheelOverABarScrollsItsOwner)
{
    UIEventRecord event;
    event.type = SkinUI::kUIEventScrollWheel;
    // The bar is both sender and receiver here, yet the offset that changes is the container's.
    event.sender = Vertical();
    event.wParam = 1;
    event.mousePoint = POINT{Vertical()->GetBounds().left + 1, 10};
    Vertical()->DispatchEvent(event);
    EXPECT_EQ(8, container_->GetScrollOffset().cy);
}

TEST_F(ContainerScrolling, BarButtonsAndThumbDragScrollTheOwner)
{
    // The button is shown before its rectangle is read, because the press has to land inside that
    // rectangle.
    Vertical()->SetShowSecondButton(true);
    const RECT button = Vertical()->GetSecondButtonRect();
    UIEventRecord event;
    event.type = SkinUI::kUIEventButtonDown;
    event.sender = Vertical();
    event.mousePoint = POINT{button.left + 1, button.top + 1};
    Vertical()->DispatchEvent(event);
    EXPECT_EQ(8, container_->GetScrollOffset().cy);
    EXPECT_EQ(-8, child_->GetBounds().top);
    event.type = SkinUI::kUIEventButtonUp;
    Vertical()->DispatchEvent(event);

    // Read after the first step, since that step already moved the thumb. The earlier button up
    // ended the press on the button, so this one starts a drag.
    const RECT thumb = Vertical()->GetThumbRect();
    event.type = SkinUI::kUIEventButtonDown;
    event.mousePoint = POINT{thumb.left + 1, thumb.top + 1};
    Vertical()->DispatchEvent(event);
    event.type = SkinUI::kUIEventMouseMove;
    event.mousePoint.y += 20;
    Vertical()->DispatchEvent(event);
    // The timer event with the repeat id follows the move, and the offset is checked after it. How
    // far 20 pixels scroll depends on the track, so the test asks only for more than the earlier 8
    // and for a child that matches the offset.
    event.type = SkinUI::kUIEventTimer;
    event.wParam = CScrollBarUI::kRepeatTimerId;
    Vertical()->DispatchEvent(event);
    EXPECT_GT(container_->GetScrollOffset().cy, 8);
    EXPECT_EQ(-container_->GetScrollOffset().cy, child_->GetBounds().top);
    EXPECT_EQ(0, container_->GetScrollOffset().cx);
}

TEST_F(ContainerScrolling, BarThatRefusesTheMousePassesPressesToItsOwner)
{
    Vertical()->SetShowSecondButton(true);
    Vertical()->SetAcceptsMouse(false);
    const RECT button = Vertical()->GetSecondButtonRect();
    UIEventRecord event;
    event.type = SkinUI::kUIEventButtonDown;
    event.sender = Vertical();
    event.mousePoint = POINT{button.left + 1, button.top + 1};
    Vertical()->DispatchEvent(event);
    // The press reaches the container, which doesn't scroll for it. The wheel event below takes
    // the same way and does scroll.
    EXPECT_EQ(0, container_->GetScrollOffset().cy);
    event.type = SkinUI::kUIEventScrollWheel;
    event.wParam = 1;
    Vertical()->DispatchEvent(event);
    EXPECT_EQ(8, container_->GetScrollOffset().cy);
}

TEST_F(ContainerScrolling, ContainerThatRefusesTheMouseIgnoresTheWheel)
{
    container_->SetAcceptsMouse(false);
    Send(SkinUI::kUIEventScrollWheel, 1);
    EXPECT_EQ(0, container_->GetScrollOffset().cy);
}

TEST_F(ContainerScrolling, KeysScrollOnlyAKeyboardContainer)
{
    // The container doesn't take the keyboard yet, so the key must leave the offset alone.
    Send(SkinUI::kUIEventKeyDown, VK_NEXT);
    EXPECT_EQ(0, container_->GetScrollOffset().cy);
    container_->SetAcceptsKeyboard(true);
    const struct {
        WPARAM key;
        int expected;
    } keys[] = {{VK_NEXT, 296}, {VK_DOWN, 304}, {VK_UP, 296}, {VK_PRIOR, 0}, {VK_END, 604}, {VK_HOME, 0}};
    for (const auto& key : keys) {
        Send(SkinUI::kUIEventKeyDown, key.key);
        EXPECT_EQ(key.expected, container_->GetScrollOffset().cy) << key.key;
    }
    // With no vertical bar the same keys work on the horizontal one: End goes to the right end and
    // Up takes one line of 8 back to the left.
    container_->ApplyAttribute(L"vscrollbar", L"false");
    LayOut(600, 900);
    Send(SkinUI::kUIEventKeyDown, VK_END);
    EXPECT_EQ(container_->GetScrollExtent().cx, container_->GetScrollOffset().cx);
    Send(SkinUI::kUIEventKeyDown, VK_UP);
    EXPECT_EQ(container_->GetScrollExtent().cx - 8, container_->GetScrollOffset().cx);
}

}  // namespace
