/*
 * Checks where a container puts its children, what content rectangle it reports and how moving it
 * carries its parts along. The tests run without a window: a container is configured through
 * attribute strings, AddChild hangs children into it, and SetBounds runs the layout whose results
 * are then compared. Attributes, bar ranges and bar values are therefore set before SetBounds.
 * GetBounds uses the same coordinates as the container's own bounds, while GetBoundsInParent
 * counts from the container's top left corner.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "support/probe_control.h"
#include "support/rect_compare.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using testing_support::DisposeOnExit;
using testing_support::SameRect;

namespace {

// Children learn their parent when the container is attached; without a
// window that is an attachment to no manager.
CControlUI* AddChild(CContainerUI* container, const wchar_t* attributes)
{
    auto* child = new CControlUI;
    child->ApplyAttributeString(attributes);
    container->AppendChild(child);
    // Has to follow AppendChild, since attaching is what hands the new child its parent. Children
    // added earlier are simply attached once more.
    container->AttachManager(nullptr, nullptr, false);
    return child;
}

TEST(ContainerLayout, ChildrenStackOverTheAreaInsideTheInsetWithinTheirLimits)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    container->ApplyAttribute(L"inset", L"5,6,7,8");
    CControlUI* plain = AddChild(container.get(), L"");
    CControlUI* narrow = AddChild(container.get(), L"maxwidth=\"50\"");
    CControlUI* tall = AddChild(container.get(), L"minheight=\"100\"");
    CControlUI* hidden = AddChild(container.get(), L"visible=\"false\"");
    // The inset leaves 10 + 5, 10 + 6, 110 - 7 and 90 - 8, so the area is 15, 16, 103, 82.
    // Children don't share it out; each starts at its top left corner.
    container->SetBounds(RECT{10, 10, 110, 90});
    EXPECT_PRED2(SameRect, RECT({15, 16, 103, 82}), plain->GetBounds());
    EXPECT_PRED2(SameRect, RECT({15, 16, 65, 82}), narrow->GetBounds());
    // The minimum height beats the area: 16 + 100 = 116 runs past the area's bottom at 82.
    EXPECT_PRED2(SameRect, RECT({15, 16, 103, 116}), tall->GetBounds());
    // Layout skips a hidden child, so it still has the empty rectangle it started with.
    EXPECT_PRED2(SameRect, RECT({0, 0, 0, 0}), hidden->GetBounds());
    EXPECT_PRED2(SameRect, RECT({15, 16, 103, 82}), container->GetContentRect());
}

TEST(ContainerLayout, ShownBarsWidenTheAreaByTheirRangeAndShiftItByTheirValue)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    container->ApplyAttribute(L"vscrollbar", L"true");
    container->ApplyAttribute(L"hscrollbarstyle", L"height=\"6\"");
    CControlUI* child = AddChild(container.get(), L"");
    container->GetVertScrollBar()->SetValueRange(100);
    container->GetVertScrollBar()->SetScrollValue(30, false);
    container->GetHorzScrollBar()->SetValueRange(40);
    container->GetHorzScrollBar()->SetScrollValue(10, false);
    container->SetBounds(RECT{0, 0, 100, 80});
    // Area: top -30, bottom 80 + 70 - 6, left -10, right 100 + 30 - 4.
    EXPECT_PRED2(SameRect, RECT({-10, -30, 126, 144}), child->GetBounds());
    EXPECT_PRED2(SameRect, RECT({0, 0, 96, 74}), container->GetContentRect());

    // No SetBounds follows: the content rectangle reflects the bar's current state at once and
    // regains the 4 pixels at the right.
    container->GetVertScrollBar()->SetShown(false);
    EXPECT_PRED2(SameRect, RECT({0, 0, 100, 74}), container->GetContentRect());
}

TEST(ContainerLayout, FloatingChildIsPlacedByItsAnchorsRelativeToTheContainer)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    CControlUI* floating = AddChild(container.get(), L"float=\"0.5,0,0.5,0\" pos=\"10,5,50,25\"");
    CControlUI* stretched = AddChild(container.get(), L"float=\"0,0.5,1,1\" pos=\"0,0,0,0\"");
    container->SetBounds(RECT{20, 30, 320, 130});
    // Each anchor is a fraction of the container's 300 x 100 size, and pos is added to it: left
    // 0.5 x 300 + 10 = 160, right 150 + 50 = 200. GetBounds then adds the container's origin, 160
    // + 20 = 180.
    EXPECT_PRED2(SameRect, RECT({160, 5, 200, 25}), floating->GetBoundsInParent());
    EXPECT_PRED2(SameRect, RECT({180, 35, 220, 55}), floating->GetBounds());
    EXPECT_PRED2(SameRect, RECT({0, 50, 300, 100}), stretched->GetBoundsInParent());

    // Odd sizes truncate toward zero.
    container->SetBounds(RECT{20, 30, 321, 131});
    // Half of 301 is 150.5 and becomes 150, so left stays 160; half of 101 likewise gives 50
    // below.
    EXPECT_PRED2(SameRect, RECT({160, 5, 200, 25}), floating->GetBoundsInParent());
    EXPECT_PRED2(SameRect, RECT({0, 50, 301, 101}), stretched->GetBoundsInParent());
}

TEST(ContainerLayout, PlaceFloatingChildIgnoresBadIndexesAndOrdinaryChildren)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    CControlUI* ordinary = AddChild(container.get(), L"pos=\"10,5,50,25\"");
    container->SetBounds(RECT{0, 0, 100, 100});
    const RECT before = ordinary->GetBounds();
    // Index 0 is a child that doesn't float, 1 is just past the end and -1 lies before the start.
    // None of them may move anything.
    container->PlaceFloatingChild(0);
    container->PlaceFloatingChild(1);
    container->PlaceFloatingChild(-1);
    EXPECT_PRED2(SameRect, before, ordinary->GetBounds());
}

TEST(ContainerLayout, OffsetMovesShownChildrenAndBars)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    container->ApplyAttribute(L"vscrollbar", L"true");
    CControlUI* child = AddChild(container.get(), L"");
    container->SetBounds(RECT{0, 0, 100, 80});
    // The bar gets its rectangle by hand so that it has a thumb to compare. The thumb rectangle is
    // read before the move because it has to shift with the bar.
    container->GetVertScrollBar()->SetBounds(RECT{96, 0, 100, 80});
    const RECT thumb = container->GetVertScrollBar()->GetThumbRect();
    container->OffsetBounds(7, 9, false);
    EXPECT_PRED2(SameRect, RECT({7, 9, 107, 89}), container->GetBounds());
    EXPECT_PRED2(SameRect, RECT({7, 9, 103, 89}), child->GetBounds());
    EXPECT_PRED2(SameRect, RECT({103, 9, 107, 89}), container->GetVertScrollBar()->GetBounds());
    RECT movedThumb = thumb;
    OffsetRect(&movedThumb, 7, 9);
    EXPECT_PRED2(SameRect, movedThumb, container->GetVertScrollBar()->GetThumbRect());
}

}  // namespace
