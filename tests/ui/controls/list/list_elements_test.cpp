// The rows of a list: their backgrounds by state (read back from an
// offscreen picture), texts per column, links, lines, sizes and input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_host.h"
#include "support/list_rows.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/list/list_container_element_ui.h"
#include "ui/controls/list/list_hbox_element_ui.h"
#include "ui/controls/list/list_label_element_ui.h"
#include "ui/controls/list/list_text_element_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::AddCaptions;
using controls_testing::AddLabelRows;
using controls_testing::CellTexts;
using controls_testing::ControlHost;
using controls_testing::CountNear;
using controls_testing::PaintInto;
using controls_testing::Send;
using testing_support::OffscreenDib;
namespace ui = SkinUI;

namespace {

constexpr RECT kListBounds = {0, 0, 300, 200};
// These colours repeat the attributes set in the fixture's constructor, without the alpha byte:
// "#FF101060" there is 0x101060 here. Change both together, or the pixel comparisons fail.
constexpr DWORD kListBack = 0x202020;
constexpr DWORD kItemBack = 0x101060;
constexpr DWORD kSelected = 0x00C000;
constexpr DWORD kHot = 0x0000F0;
constexpr DWORD kDisabled = 0x707070;
constexpr DWORD kInk = 0xFFFFFF;

// The fixture holds one list with a hidden header, so the first row starts at y = 0. Rows are 20
// pixels high, and each row state has a background colour of its own. Tests append rows, lay out,
// and then read bounds or pixels.
class ListElements : public ::testing::Test {
protected:
    ListElements()
    {
        list_ = new ui::CListUI;
        list_->ApplyAttributeString(
            L"header=\"hidden\" itemheight=\"20\" bkcolor=\"#FF202020\" itembkcolor=\"#FF101060\" "
            L"itemselectedbkcolor=\"#FF00C000\" itemhotbkcolor=\"#FF0000F0\" itemdisabledbkcolor=\"#FF707070\" "
            L"itemtextcolor=\"#FFFFFFFF\" itemselectedtextcolor=\"#FFFFFFFF\" itemhottextcolor=\"#FFFFFFFF\"");
        host_.Add(list_, kListBounds);
    }

    // Setting the bounds again runs the layout. Tests call this after adding rows or changing the
    // style, before they read a row's bounds.
    void Relayout() { list_->SetBounds(kListBounds, false); }

    // The colour in the middle of the right end of a row, where no text is.
    DWORD RowBack(const OffscreenDib& dib, ui::CControlUI* row)
    {
        // The bounds must come from the layout that was painted. A first row from (0, 0) to (300,
        // 20) is sampled at (297, 10).
        const RECT& r = row->GetBounds();
        return dib.Rgb(r.right - 3, (r.top + r.bottom) / 2);
    }

    // Lays out first, so rows added since the last layout have their place. Where just a state or
    // colour has changed, tests call PaintInto directly.
    void Paint(OffscreenDib& dib)
    {
        Relayout();
        PaintInto(list_, dib);
    }

    ControlHost host_{320, 240};
    ui::CListUI* list_ = nullptr;
};

TEST_F(ListElements, BackgroundsFollowTheStateWithEachFamilysPrecedence)
{
    auto labels = AddLabelRows(*list_, 3);
    std::vector<ui::CListContainerElementUI*> boxes;
    for (int i = 0; i < 2; ++i) {
        // The boxes follow the three labels, so the first box has index 3 and lies between y = 60
        // and y = 80. The mouse position (5, 70) below falls inside it.
        boxes.push_back(new ui::CListContainerElementUI);
        list_->AppendChild(boxes.back());
    }
    Relayout();
    // Label 0 and box 0: hot and selected (two owners' selection cannot both
    // hold, so the state is set on the items directly).
    ASSERT_TRUE(list_->SelectItemAt(0, false, false));
    Send(labels[0], ui::kUIEventMouseEnter, {5, 10});
    Send(boxes[0], ui::kUIEventMouseEnter, {5, 70});
    labels[2]->SetUsable(false);

    OffscreenDib dib(300, 200, 0xFF000000);
    Paint(dib);
    EXPECT_EQ(kHot, RowBack(dib, labels[0])) << "a simple row shows hot over selected";
    EXPECT_EQ(kItemBack, RowBack(dib, labels[1]));
    EXPECT_EQ(kDisabled, RowBack(dib, labels[2]));
    EXPECT_EQ(kHot, RowBack(dib, boxes[0]));

    // Selection moves from label 0 to the first box, which is hot already. That makes the box hot
    // and selected at once, as label 0 was in the first picture.
    ASSERT_TRUE(list_->SelectItemAt(3, false, false));
    PaintInto(list_, dib);
    EXPECT_EQ(kSelected, RowBack(dib, boxes[0])) << "a container row shows selected over hot";
    EXPECT_EQ(kHot, RowBack(dib, labels[0])) << "still hot, no longer selected";

    // Zero state colours: the container row keeps its normal background.
    list_->ApplyAttribute(L"itemselectedbkcolor", L"#00000000");
    list_->ApplyAttribute(L"itemhotbkcolor", L"#00000000");
    PaintInto(list_, dib);
    EXPECT_EQ(kItemBack, RowBack(dib, boxes[0]));
}

TEST_F(ListElements, AlternateRowsLoseOnlyTheStyleBackground)
{
    auto rows = AddLabelRows(*list_, 4);
    // Rows at odd positions lose the item background and show the list behind them. Row 3 would
    // lose it too, but it is selected, and the selection colour is painted regardless.
    list_->ApplyAttribute(L"itemaltbk", L"true");
    ASSERT_TRUE(list_->SelectItemAt(3, false, false));
    OffscreenDib dib(300, 200, 0xFF000000);
    Paint(dib);
    EXPECT_EQ(kItemBack, RowBack(dib, rows[0]));
    EXPECT_EQ(kListBack, RowBack(dib, rows[1]));
    EXPECT_EQ(kItemBack, RowBack(dib, rows[2]));
    EXPECT_EQ(kSelected, RowBack(dib, rows[3])) << "state colours still apply";
    // Hiding a row renumbers the rows after it.
    rows[0]->SetShown(false);
    Paint(dib);
    EXPECT_EQ(kItemBack, RowBack(dib, rows[1]));
    EXPECT_EQ(kListBack, RowBack(dib, rows[2]));
}

TEST_F(ListElements, HorizontalLinesSeparateTheRows)
{
    auto rows = AddLabelRows(*list_, 3);
    list_->ApplyAttribute(L"itemhlinesize", L"2");
    list_->ApplyAttribute(L"itemhlinecolor", L"#FFFF0000");
    OffscreenDib dib(300, 200, 0xFF000000);
    Paint(dib);
    // Rows are 20 high and 2 apart, with the red line in between.
    EXPECT_EQ(22, rows[1]->GetBounds().top);
    EXPECT_EQ(44, rows[2]->GetBounds().top);
    // The rows cover 0 to 20, 22 to 42 and 44 to 64, which leaves the lines at 20 to 22 and 42 to
    // 44. The three x values check both ends and the middle, so a line must span the full width.
    for (int x : {0, 150, 299}) {
        EXPECT_EQ(0xFF0000u, dib.Rgb(x, 20)) << x;
        EXPECT_EQ(0xFF0000u, dib.Rgb(x, 42)) << x;
    }
    EXPECT_EQ(kItemBack, dib.Rgb(150, 30));
}

TEST_F(ListElements, TextRowsDrawOneCellPerColumnFromTheTextSource)
{
    // The fixture hides the header. Here it is shown, so the row starts below it, and the cell
    // rectangles are built from the row's top instead of from 0.
    list_->ApplyAttribute(L"header", L"true");
    AddCaptions(*list_, {100, 100});
    list_->ApplyAttribute(L"itemvlinesize", L"2");
    list_->ApplyAttribute(L"itemvlinecolor", L"#FFFF0000");
    auto* row = new ui::CListTextElementUI;
    // This text must not appear while the list has columns, which the two empty cells below
    // confirm.
    row->SetDisplayText(L"own text");
    list_->AppendChild(row);

    OffscreenDib dib(300, 200, 0xFF000000);
    Paint(dib);
    const RECT& r = row->GetBounds();
    // The 2 pixel line takes the end of the first column: text may use 0 to 98, and the line
    // covers x = 98 and 99.
    const RECT cell0 = {0, r.top, 98, r.bottom};
    const RECT cell1 = {100, r.top, 200, r.bottom};
    EXPECT_EQ(0, CountNear(dib, cell0, kInk, 60)) << "columns without a source are empty";
    EXPECT_EQ(0, CountNear(dib, cell1, kInk, 60));
    EXPECT_EQ(0xFF0000u, dib.Rgb(99, (r.top + r.bottom) / 2)) << "the line between the columns";

    CellTexts texts;
    list_->SetTextSource(&texts);
    Paint(dib);
    EXPECT_GT(CountNear(dib, cell0, kInk, 60), 10);
    EXPECT_GT(CountNear(dib, cell1, kInk, 60), 10);
    // The columns end at 100 + 100 = 200, so nothing may be written in the remaining 100 pixels.
    EXPECT_EQ(0, CountNear(dib, RECT{200, r.top, 300, r.bottom}, kInk, 60));
    // Two columns need at least one request each. More are accepted, so the test does not depend
    // on how often a cell is asked for.
    EXPECT_GE(texts.calls, 2);
    // The text source is a local object that is destroyed before the fixture's list, so the list
    // must let go of it first.
    list_->SetTextSource(nullptr);
}

TEST_F(ListElements, ATextRowWithoutColumnsDrawsItsOwnText)
{
    auto* row = new ui::CListTextElementUI;
    row->SetDisplayText(L"own text");
    list_->AppendChild(row);
    OffscreenDib dib(300, 200, 0xFF000000);
    Paint(dib);
    EXPECT_GT(CountNear(dib, row->GetBounds(), kInk, 60), 10);
}

TEST_F(ListElements, OnlyTheFirstEightLinksAreKept)
{
    list_->ApplyAttribute(L"itemshowhtml", L"true");
    auto* row = new ui::CListTextElementUI;
    std::wstring text;
    for (int i = 0; i < 10; ++i) {
        // Builds ten links such as "{a link3}L3{/a} ", in which the part after "a" is the link
        // text that the row reports.
        text += L"{a link" + std::to_wstring(i) + L"}L" + std::to_wstring(i) + L"{/a} ";
    }
    row->SetDisplayText(text.c_str());
    row->SetControlName(L"links");
    list_->AppendChild(row);
    OffscreenDib dib(300, 200, 0xFF000000);
    // The paint precedes the link queries, because link positions depend on where the text is
    // drawn.
    Paint(dib);
    ASSERT_EQ(ui::CListTextElementUI::kMaxLinks, row->GetLinkCount());
    // With eight links kept, index 7 is the last. It holds "link7", so the first eight survive and
    // the final two are dropped.
    EXPECT_STREQ(L"link7", row->GetLinkText(7).GetData());
    EXPECT_EQ(6u, row->GetBehaviorFlags());

    const RECT link = row->GetLinkRect(3);
    const POINT at = {(link.left + link.right) / 2, (link.top + link.bottom) / 2};
    // Clearing the log leaves the release as the one event to be examined. No press is needed
    // before it, and wParam carries the index of the link that was hit.
    host_.log.entries.clear();
    Send(row, ui::kUIEventButtonUp, at);
    ASSERT_EQ(1u, host_.log.entries.size());
    EXPECT_EQ(L"link", host_.log.entries[0].type);
    EXPECT_EQ(3u, host_.log.entries[0].wParam);
}

TEST_F(ListElements, ASingleLineRowIsAsTallAsItsFontPlusEightAndPadding)
{
    // The fixture's fixed height of 20 has to be switched off, or the font and padding would have
    // no influence.
    list_->ApplyAttribute(L"itemheight", L"0");
    list_->ApplyAttribute(L"itemtextpadding", L"4,3,4,5");
    auto rows = AddLabelRows(*list_, 2);
    Relayout();
    const int font = host_.manager().FontRecordById(-1)->metrics.tmHeight;
    ASSERT_GT(font, 0);
    // The first 8 is the fixed addition and the second is the padding, 3 above plus 5 below. A
    // font 16 high would give a row of 32.
    EXPECT_EQ(font + 8 + 8, rows[0]->GetBounds().bottom - rows[0]->GetBounds().top);
    EXPECT_FALSE(rows[0]->IsMeasureStale());

    // The style's padding changes: every row measures again.
    list_->ApplyAttribute(L"itemtextpadding", L"4,10,4,10");
    Relayout();
    // The padding is now 10 + 10 = 20, so the same 16 pixel font would give 44.
    EXPECT_EQ(font + 8 + 20, rows[1]->GetBounds().bottom - rows[1]->GetBounds().top);
    // A fixed row height wins.
    list_->ApplyAttribute(L"itemheight", L"33");
    Relayout();
    EXPECT_EQ(33, rows[1]->GetBounds().bottom - rows[1]->GetBounds().top);
}

TEST_F(ListElements, PressesSelectAndReportAndDisabledRowsIgnoreThem)
{
    auto rows = AddLabelRows(*list_, 3);
    Relayout();
    // The right button selects just as the left one does. Row 1 covers y = 20 to 40, so the press
    // at y = 30 is inside it.
    Send(rows[1], ui::kUIEventRightButtonDown, {5, 30});
    EXPECT_EQ(1, list_->GetSelectedIndex());
    // The press takes the focus to the row before the list reports the selection.
    EXPECT_EQ((std::vector<std::wstring>{L"itemclick:row1", L"setfocus:row1", L"itemselect:"}), host_.Raised());

    host_.log.entries.clear();
    // A disabled row must swallow press, double click and hover without an event or a state
    // change, and the earlier selection of row 1 must stay.
    rows[2]->SetUsable(false);
    Send(rows[2], ui::kUIEventButtonDown, {5, 50});
    Send(rows[2], ui::kUIEventDoubleClick, {5, 50});
    Send(rows[2], ui::kUIEventMouseEnter, {5, 50});
    EXPECT_TRUE(host_.log.entries.empty());
    EXPECT_EQ(0u, rows[2]->GetItemState());
    EXPECT_EQ(1, list_->GetSelectedIndex());

    Send(rows[0], ui::kUIEventDoubleClick, {5, 10});
    EXPECT_EQ((std::vector<std::wstring>{L"itemactivate:row0"}), host_.Raised());
}

TEST_F(ListElements, TheSelectedAttributeSelectsWhateverItsValue)
{
    auto* row = new ui::CListLabelElementUI;
    // The row is appended before the attribute is applied, because the selection is kept by the
    // list that owns it. Even the value "false" selects the row.
    list_->AppendChild(row);
    row->ApplyAttribute(L"selected", L"false");
    EXPECT_TRUE(row->IsItemSelected());
    EXPECT_EQ(0, list_->GetSelectedIndex());
}

TEST_F(ListElements, HBoxRowsPutOneChildInEachColumn)
{
    list_->ApplyAttribute(L"header", L"true");
    AddCaptions(*list_, {80, 120});
    list_->ApplyAttribute(L"itemvlinesize", L"4");
    auto* row = new ui::CListHBoxElementUI;
    std::vector<ui::CLabelUI*> cells;
    // One child more than there are columns. The positions of the first two are checked below.
    for (int i = 0; i < 3; ++i) {
        cells.push_back(new ui::CLabelUI);
        row->AppendChild(cells.back());
    }
    cells[1]->SetPaddingRect(RECT{5, 2, 5, 2});
    list_->AppendChild(row);
    Relayout();
    const RECT& r = row->GetBounds();
    EXPECT_EQ(0, cells[0]->GetBounds().left);
    // The first column is 80 wide and gives up 4 for the line, which leaves 76.
    EXPECT_EQ(76, cells[0]->GetBounds().right);  // narrowed by the line
    // The second column runs from 80 to 200. The child's padding of 5 on both sides gives 85 and
    // 195.
    EXPECT_EQ(85, cells[1]->GetBounds().left);
    EXPECT_EQ(195, cells[1]->GetBounds().right);  // the last column keeps its width
    EXPECT_EQ(r.top + 2, cells[1]->GetBounds().top);
    EXPECT_EQ(r.bottom - 2, cells[1]->GetBounds().bottom);
}

TEST_F(ListElements, AContainerRowTakesTheItemHeightOrKeepsZeroWithoutOwner)
{
    // Belonging to no list, this row has no style to take a height from and measures 0. The row
    // appended below gets the list's item height of 20.
    ui::CListContainerElementUI lone;
    EXPECT_EQ(0, lone.MeasureSize(SIZE{100, 100}).cy);
    auto* row = new ui::CListContainerElementUI;
    list_->AppendChild(row);
    Relayout();
    EXPECT_EQ(20, row->GetBounds().bottom - row->GetBounds().top);
}

}  // namespace
