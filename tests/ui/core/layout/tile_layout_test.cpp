/*
 * Runs a real CTileLayoutUI through attributes, children and SetBounds, then checks the
 * rectangles, column count and scroll bar that result. The tests set attributes and add children
 * before SetBounds, because the rectangles they read come from that layout pass. Where no item
 * size is given, the expected cells are 80 x 80.
 */
#include <gtest/gtest.h>

#include "support/probe_control.h"
#include "support/rect_compare.h"
#include "ui/core/layout/tile_layout_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CControlUI;
using SkinUI::CTileLayoutUI;
using testing_support::DisposeOnExit;
using testing_support::SameRect;

namespace {

void AddChildren(CTileLayoutUI* layout, int count)
{
    for (int i = 0; i < count; ++i) {
        layout->AppendChild(new CControlUI);
    }
}

TEST(TileLayout, FillsRowsAndKeepsTheCellsOfHiddenChildren)
{
    DisposeOnExit<CTileLayoutUI> layout(new CTileLayoutUI);
    layout->ApplyAttribute(L"vscrollbar", L"true");
    AddChildren(layout.get(), 7);
    // Hidden before the layout pass, child 2 leaves its cell empty, so child 3 still opens the
    // second row.
    layout->GetChildAt(2)->SetShown(false);
    layout->SetBounds(RECT{0, 0, 250, 400}, false);
    // 250 / 80 gives 3 columns, and the 10 left over makes two gaps of 5: child 1 starts at 85.
    EXPECT_EQ(layout->GetColumnsInUse(), 3);
    EXPECT_PRED2(SameRect, layout->GetChildAt(1)->GetBounds(), (RECT{85, 0, 165, 80}));
    EXPECT_PRED2(SameRect, layout->GetChildAt(3)->GetBounds(), (RECT{0, 80, 80, 160}));
    EXPECT_PRED2(SameRect, layout->GetChildAt(6)->GetBounds(), (RECT{0, 160, 80, 240}));
    EXPECT_FALSE(layout->GetVertScrollBar()->IsShown());
}

TEST(TileLayout, ReadsItsAttributes)
{
    DisposeOnExit<CTileLayoutUI> layout(new CTileLayoutUI);
    EXPECT_STREQ(layout->GetTypeName(), L"TileLayout");
    EXPECT_EQ(layout->LookupInterface(L"TileLayout"), static_cast<void*>(layout.get()));
    EXPECT_NE(layout->LookupInterface(L"Container"), nullptr);
    layout->ApplyAttributeString(L"itemsize=\"60x40\" columns=\"2\" childvpadding=\"-3\" childpadding=\"4\"");
    EXPECT_EQ(layout->GetItemSize().cx, 60);
    EXPECT_EQ(layout->GetItemSize().cy, 40);
    EXPECT_EQ(layout->GetColumns(), 2);
    EXPECT_EQ(layout->GetChildVPadding(), 0);
    // A negative column count leaves the earlier 2 in place, while the negative childvpadding
    // above reads back as 0.
    layout->ApplyAttribute(L"columns", L"-1");
    EXPECT_EQ(layout->GetColumns(), 2);
    layout->ApplyAttribute(L"childvpadding", L"6");
    AddChildren(layout.get(), 3);
    layout->SetBounds(RECT{10, 10, 310, 210}, false);
    // Cells start at the layout's own corner: 10 + 60 + 4 = 74 across, and 10 + 40 + 6 = 56 down
    // for the next row.
    EXPECT_PRED2(SameRect, layout->GetChildAt(1)->GetBounds(), (RECT{74, 10, 134, 50}));
    EXPECT_PRED2(SameRect, layout->GetChildAt(2)->GetBounds(), (RECT{10, 56, 70, 96}));
}

TEST(TileLayout, ShowsTheScrollBarWhenTheRowsOverflow)
{
    DisposeOnExit<CTileLayoutUI> layout(new CTileLayoutUI);
    layout->ApplyAttribute(L"vscrollbar", L"true");
    AddChildren(layout.get(), 9);
    layout->SetBounds(RECT{0, 0, 250, 200}, false);
    SkinUI::CScrollBarUI* bar = layout->GetVertScrollBar();
    ASSERT_TRUE(bar->IsShown());
    // Nine children in 3 columns make 3 rows, 240 high, which is 40 more than the layout shows.
    EXPECT_EQ(bar->GetValueRange(), 40);
    layout->SetScrollOffset(SIZE{0, 40});
    EXPECT_EQ(layout->GetChildAt(8)->GetBounds().bottom, 200);
}

// An item size of 0 (a layout file may say so) must not divide by zero
// when the columns are counted.
TEST(TileLayout, ItemsWithoutWidthGoInOneColumn)
{
    DisposeOnExit<CTileLayoutUI> layout(new CTileLayoutUI);
    layout->ApplyAttribute(L"itemsize", L"0,0");
    AddChildren(layout.get(), 3);
    layout->SetBounds(RECT{0, 0, 250, 200}, false);
    EXPECT_EQ(layout->GetColumnsInUse(), 1);
    EXPECT_PRED2(SameRect, layout->GetChildAt(2)->GetBounds(), (RECT{0, 0, 0, 0}));
}

}  // namespace
