// Column captions: their size, dragging their separators (which resizes the
// list's columns and rows), "headerclick", and the columns a list takes
// from them while it scrolls.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "support/control_host.h"
#include "support/list_rows.h"
#include "ui/controls/list/list_body_ui.h"
#include "ui/controls/list/list_header_item_ui.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/controls/list/list_label_element_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using controls_testing::AddCaptions;
using controls_testing::AddLabelRows;
using controls_testing::ControlHost;
using controls_testing::Send;
namespace ui = SkinUI;

namespace {

constexpr RECT kHeaderListBounds = {0, 0, 300, 200};

// The fixture leaves the header visible and fixes rows at 20 pixels, so column widths and the
// header's own height are what the tests vary. Captions and rows are added by each test and get
// their bounds from the next layout.
class ListHeader : public ::testing::Test {
protected:
    ListHeader()
    {
        list_ = new ui::CListUI;
        list_->ApplyAttribute(L"itemheight", L"20");
        host_.Add(list_, kHeaderListBounds);
    }

    void Relayout() { list_->SetBounds(kHeaderListBounds, false); }

    // Id -1 yields the manager's default font, the one that the header height is derived from.
    int DefaultTextHeight() { return host_.manager().FontRecordById(-1)->metrics.tmHeight; }

    // Presses on the separator at its centre, moves by each step (laying the
    // list out again in between, as the window does) and releases.
    void DragSeparator(ui::CListHeaderItemUI* caption, const std::vector<int>& steps)
    {
        // Read once, before the press. With a caption 100 wide and a separator of 4, the rectangle
        // spans 96 to 100 and the press lands at x = 98. The pointer then adds up the steps by
        // itself.
        const RECT separator = caption->GetSeparatorRect();
        POINT at = {(separator.left + separator.right) / 2, (separator.top + separator.bottom) / 2};
        Send(caption, ui::kUIEventButtonDown, at);
        for (int step : steps) {
            at.x += step;
            Send(caption, ui::kUIEventMouseMove, at);
            Relayout();
        }
        Send(caption, ui::kUIEventButtonUp, at);
        // A last layout after the release, so that the callers can read final columns and row
        // bounds.
        Relayout();
    }

    ControlHost host_{320, 240};
    ui::CListUI* list_ = nullptr;
};

TEST_F(ListHeader, IsAsTallAsTheDefaultFontPlusEightAndCountsHiddenCaptions)
{
    auto captions = AddCaptions(*list_, {100, 80, 60});
    // Hiding the middle caption does not take its 80 pixels away: the header still measures 100 +
    // 80 + 60 = 240.
    captions[1]->SetShown(false);
    Relayout();
    ui::CListHeaderUI* header = list_->GetHeaderControl();
    const int expectedHeight = DefaultTextHeight() + 8;
    // Guards the checks below against a font height of 0, which would let them pass on the fixed 8
    // alone.
    ASSERT_GT(expectedHeight, 8);
    EXPECT_EQ(expectedHeight, header->GetBounds().bottom - header->GetBounds().top);
    EXPECT_EQ(240, header->MeasureSize(SIZE{300, 200}).cx);  // the hidden caption counts
    // The body begins exactly where the header ends.
    EXPECT_EQ(expectedHeight, list_->GetBodyControl()->GetBounds().top);
}

TEST_F(ListHeader, CaptionsGiveTheColumnsAndRowsSpanThem)
{
    AddCaptions(*list_, {100, 80});
    auto rows = AddLabelRows(*list_, 3);
    Relayout();
    const ui::UIListStyleRecord* style = list_->GetListStyle();
    ASSERT_EQ(2, style->columnCount);
    EXPECT_EQ(0, style->columns[0].left);
    EXPECT_EQ(100, style->columns[0].right);
    // The columns adjoin: the first covers 0 to 100 and the second 100 to 180. Rows are as wide as
    // the columns together, 180, although the list is 300 wide.
    EXPECT_EQ(180, style->columns[1].right);
    EXPECT_EQ(180, rows[2]->GetBounds().right - rows[2]->GetBounds().left);
    EXPECT_EQ(20, rows[2]->GetBounds().bottom - rows[2]->GetBounds().top);
}

TEST_F(ListHeader, DraggingTheSeparatorResizesTheColumnAndEveryRow)
{
    auto captions = AddCaptions(*list_, {100, 80});
    auto rows = AddLabelRows(*list_, 2);
    Relayout();
    struct Case {
        const char* what;
        int separatorWidth;
        std::vector<int> steps;
        int width;  // of caption 0 afterwards
    };
    // The cases build on one another, since the caption keeps its width between them: 100 grows to
    // 130, shrinks to 80, then to 40, and ends at 60. Reordering them changes the expected
    // numbers.
    const Case cases[] = {
        {"wider by 30 in three steps", 4, {10, 10, 10}, 130},
        {"narrower by 50", 4, {-50}, 80},
        // 16 is the smallest width; a drag that would reach it stops short.
        {"stops above the minimum", 4, {-40, -40, -40}, 40},
        {"left separator widens to the left", -4, {-20}, 60},
    };
    for (const Case& c : cases) {
        // Set before the drag, because the sign decides on which side the separator lies and so
        // where the press must land.
        captions[0]->SetSeparatorWidth(c.separatorWidth);
        DragSeparator(captions[0], c.steps);
        EXPECT_EQ(c.width, captions[0]->GetFixedCx()) << c.what;
        EXPECT_EQ(c.width, list_->GetListStyle()->columns[0].right - list_->GetListStyle()->columns[0].left)
            << c.what;
        // The second column keeps its 80 pixels, so a row is the dragged width plus 80, for
        // example 130 + 80 = 210.
        EXPECT_EQ(c.width + 80, rows[1]->GetBounds().right - rows[1]->GetBounds().left) << c.what;
        EXPECT_EQ(0u, captions[0]->GetItemState() & ui::kHeaderItemDragging) << c.what;
    }
    EXPECT_TRUE(host_.log.entries.empty());  // a drag is no click
}

TEST_F(ListHeader, ANarrowingDragNeverPassesTheMinimum)
{
    auto captions = AddCaptions(*list_, {30});
    Relayout();
    // A step that would go below 16 is refused as a whole and not cut down to the limit, so the
    // width stays at 20 instead of ending at 16.
    DragSeparator(captions[0], {-10, -10, -10});
    EXPECT_EQ(20, captions[0]->GetFixedCx());  // 30 - 10; 10 and 0 are refused
}

TEST_F(ListHeader, PressingOutsideTheSeparatorRaisesHeaderClickOnButtonDown)
{
    auto captions = AddCaptions(*list_, {100});
    captions[0]->SetControlName(L"name");
    Relayout();
    // With the caption 100 wide and the separator at its right end, x = 40 is well clear of it.
    const POINT inside = {40, 5};
    Send(captions[0], ui::kUIEventButtonDown, inside);
    EXPECT_EQ((std::vector<std::wstring>{L"headerclick:name"}), host_.Raised());
    EXPECT_NE(0u, captions[0]->GetItemState() & ui::kHeaderItemPushed);
    Send(captions[0], ui::kUIEventButtonUp, inside);
    EXPECT_EQ(0u, captions[0]->GetItemState() & ui::kHeaderItemPushed);
    // The release adds no second event: the click was already reported on the press.
    EXPECT_EQ(1u, host_.log.entries.size());
}

TEST_F(ListHeader, ACaptionThatIsNotDragableIgnoresItsSeparator)
{
    auto captions = AddCaptions(*list_, {100});
    captions[0]->ApplyAttribute(L"dragable", L"false");
    Relayout();
    // The press still lands on the separator. It must neither resize the caption nor count as a
    // click on it, so the width stays 100 and the log stays empty.
    DragSeparator(captions[0], {30});
    EXPECT_EQ(100, captions[0]->GetFixedCx());
    EXPECT_TRUE(host_.log.entries.empty());
    // A disabled caption ignores presses and has no state.
    captions[0]->SetUsable(false);
    Send(captions[0], ui::kUIEventButtonDown, {40, 5});
    EXPECT_TRUE(host_.log.entries.empty());
    EXPECT_EQ(0u, captions[0]->GetBehaviorFlags());
}

TEST_F(ListHeader, OnlyTheFirstSixtyFourCaptionsGiveColumns)
{
    // Seventy captions of 20 pixels each. The six beyond the limit give no column, so rows are 64
    // * 20 = 1280 wide and not 1400.
    AddCaptions(*list_, std::vector<int>(70, 20));
    auto rows = AddLabelRows(*list_, 1);
    list_->ApplyAttribute(L"hscrollbar", L"true");
    Relayout();
    EXPECT_EQ(64, list_->GetListStyle()->columnCount);
    EXPECT_EQ(64 * 20, rows[0]->GetBounds().right - rows[0]->GetBounds().left);
}

TEST_F(ListHeader, WithoutCaptionsRowsTakeTheBodyWidth)
{
    auto rows = AddLabelRows(*list_, 2);
    Relayout();
    EXPECT_EQ(0, list_->GetListStyle()->columnCount);
    // With no columns to span, a row falls back to the full 300 pixels of the body.
    EXPECT_EQ(300, rows[0]->GetBounds().right - rows[0]->GetBounds().left);
}

TEST_F(ListHeader, HorizontalScrollingMovesTheCaptionsVerticalDoesNot)
{
    auto captions = AddCaptions(*list_, {200, 200});
    // Thirty rows of 20 make 600 pixels in a list 200 high, so there is room for the vertical
    // scroll below.
    AddLabelRows(*list_, 30);
    list_->ApplyAttribute(L"vscrollbar", L"true");
    list_->ApplyAttribute(L"hscrollbar", L"true");
    Relayout();
    ui::CScrollBarUI* horizontal = list_->GetHorzScrollBar();
    ASSERT_NE(nullptr, horizontal);
    ASSERT_TRUE(horizontal->IsShown());  // 400 pixels of columns in a narrower body
    // Taken before scrolling, so the later checks compare movement and do not depend on an
    // absolute position.
    const LONG before = captions[1]->GetBounds().left;
    list_->SetScrollOffset(SIZE{50, 0});
    EXPECT_EQ(50, list_->GetScrollOffset().cx);
    EXPECT_EQ(before - 50, captions[1]->GetBounds().left);
    // The style's columns must move together with the captions, or the cells would no longer line
    // up with their headings.
    EXPECT_EQ(before - 50, list_->GetListStyle()->columns[1].left);
    // Only the vertical offset changes here, so the caption must stay where the horizontal scroll
    // left it.
    list_->SetScrollOffset(SIZE{50, 40});
    EXPECT_EQ(40, list_->GetScrollOffset().cy);
    EXPECT_EQ(before - 50, captions[1]->GetBounds().left);
    // A new layout keeps the captions where the scroll put them.
    Relayout();
    EXPECT_EQ(before - 50, list_->GetListStyle()->columns[1].left);
}

TEST_F(ListHeader, AHiddenHeaderStillGivesColumns)
{
    list_->ApplyAttribute(L"header", L"hidden");
    // The captions are laid out although nobody sees them: the columns run from 0 to 70 and from
    // 70 to 120.
    AddCaptions(*list_, {70, 50});
    auto rows = AddLabelRows(*list_, 1);
    Relayout();
    EXPECT_FALSE(list_->GetHeaderControl()->IsShown());
    EXPECT_EQ(2, list_->GetListStyle()->columnCount);
    EXPECT_EQ(70, list_->GetListStyle()->columns[0].right);
    EXPECT_EQ(120, list_->GetListStyle()->columns[1].right);
    EXPECT_EQ(0, rows[0]->GetBounds().top);  // no header row above the body
    EXPECT_EQ(120, rows[0]->GetBounds().right);
}

TEST_F(ListHeader, SeparatorRectFollowsTheSignOfItsWidth)
{
    auto captions = AddCaptions(*list_, {100});
    Relayout();
    const RECT right = captions[0]->GetSeparatorRect();
    // The default separator is 4 wide and sits inside the right edge: 100 - 4 = 96.
    EXPECT_EQ(96, right.left);
    EXPECT_EQ(100, right.right);
    captions[0]->ApplyAttribute(L"sepwidth", L"-6");
    // No new layout is needed after the width changes. A negative value puts the separator at the
    // left edge, so -6 gives 0 to 6.
    const RECT left = captions[0]->GetSeparatorRect();
    EXPECT_EQ(0, left.left);
    EXPECT_EQ(6, left.right);
}

TEST_F(ListHeader, AttributesSetTheCaptionsTextStyle)
{
    // The caption belongs to no header or host, since the attributes can be applied and read back
    // without either.
    ui::CListHeaderItemUI caption;
    EXPECT_EQ(static_cast<UINT>(DT_CENTER | DT_VCENTER | DT_SINGLELINE), caption.GetTextStyle());
    caption.ApplyAttribute(L"align", L"right");
    caption.ApplyAttribute(L"valign", L"bottom");
    caption.ApplyAttribute(L"endellipsis", L"true");
    caption.ApplyAttribute(L"textcolor", L"#FF102030");
    caption.ApplyAttribute(L"textpadding", L"1,2,3,4");
    EXPECT_EQ(static_cast<UINT>(DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS), caption.GetTextStyle());
    EXPECT_EQ(0xFF102030u, caption.GetTextColor());
    // Padding values come in the order left, top, right, bottom, so the fourth number is the
    // bottom.
    EXPECT_EQ(4, caption.GetTextPadding().bottom);
    caption.ApplyAttribute(L"multiline", L"true");
    // Multiline replaces the single line flag with word breaking and leaves the alignment and
    // ellipsis flags as they were.
    EXPECT_EQ(static_cast<UINT>(DT_RIGHT | DT_BOTTOM | DT_WORDBREAK | DT_END_ELLIPSIS), caption.GetTextStyle());
    // The default minimum width, the limit at which the narrowing drags above are refused.
    EXPECT_EQ(16, caption.GetMinCx());
}

}  // namespace
