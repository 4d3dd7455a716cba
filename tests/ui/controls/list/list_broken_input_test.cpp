// Layouts and attribute values the list family does not expect: odd
// nesting, values that are no numbers or colours, a list that lost its
// header. Each gets a defined result, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "support/control_host.h"
#include "support/list_rows.h"
#include "ui/controls/combo/combo_ui.h"
#include "ui/controls/list/list_body_ui.h"
#include "ui/controls/list/list_header_item_ui.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/controls/list/list_label_element_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/controls/tree/tree_view_ui.h"

using controls_testing::AddCaptions;
using controls_testing::AddLabelRows;
using controls_testing::BuildLayout;
using controls_testing::ControlHost;
using controls_testing::PaintInto;
using testing_support::OffscreenDib;
namespace ui = SkinUI;

namespace {

// Slightly smaller than the 320 by 240 host and equal in size to the bitmaps painted below.
constexpr RECT kBounds = {0, 0, 300, 200};

TEST(ListBrokenInput, GarbageAttributeValuesReadAsZeroOrOff)
{
    ControlHost host(320, 240);
    auto* list = host.Add(new ui::CListUI, kBounds);
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    };
    // The cases pile up on one list in this order, so the later of the two padding values, the
    // empty one, is in force when the style is checked.
    const Case cases[] = {
        {L"itemheight", L"tall"},         {L"itemtextpadding", L"1,"},      {L"itemtextpadding", L""},
        {L"itemtextcolor", L"#nothex"},   {L"itemhlinesize", L"-5"},        {L"itemvlinesize", L"x"},
        {L"itemalign", L"sideways"},      {L"itemfont", L"9999"},           {L"header", L""},
        {L"itembkimage", L"file='missing.png' corner='a,b'"},               {L"itemshowhtml", L"TRUE"},
        {L"headerbkimage", L"file='"},    {L"vscrollbarstyle", L"width=\"x\""}, {L"hscrollbar", L"maybe"},
    };
    for (const Case& c : cases) {
        list->ApplyAttribute(c.name, c.value);
    }
    // A missing name and a missing value must both be survived. The item height is still expected
    // to be 0 afterwards.
    list->ApplyAttribute(nullptr, L"1");
    list->ApplyAttribute(L"itemheight", nullptr);
    const ui::UIListStyleRecord* style = list->GetListStyle();
    EXPECT_EQ(0, style->itemHeight);
    EXPECT_EQ(0, style->textPadding.top);
    EXPECT_FALSE(style->showHtml) << "only the exact \"true\" is true";
    // An empty value for "header" does not hide the header.
    EXPECT_TRUE(list->GetHeaderControl()->IsShown());
    // A negative line draws nothing and a missing font falls back: rows lay
    // out and paint.
    auto rows = AddLabelRows(*list, 3);
    list->SetBounds(kBounds, false);
    OffscreenDib dib(300, 200, 0xFF000000);
    PaintInto(list, dib);
    // An item height of 0 means that rows measure themselves by their font, so the third row must
    // still have some height.
    EXPECT_GT(rows[2]->GetBounds().bottom, rows[2]->GetBounds().top);
}

TEST(ListBrokenInput, AListThatLostItsHeaderLaysOutWithoutColumns)
{
    ControlHost host(320, 240);
    auto* list = host.Add(new ui::CListUI, kBounds);
    AddCaptions(*list, {100, 100});
    auto rows = AddLabelRows(*list, 2);
    // The removal is asserted because the rest of the test depends on the header being gone.
    ASSERT_TRUE(list->RemoveChild(list->GetHeaderControl()));
    EXPECT_EQ(nullptr, list->GetHeaderControl());
    list->SetBounds(kBounds, false);
    // Scrolling also moves the captions when there is a header, so it is tried here without one.
    list->SetScrollOffset(SIZE{10, 10});
    EXPECT_EQ(0, list->GetListStyle()->columnCount);
    // The two captions would have made rows 100 + 100 = 200 wide. Without a header the rows take
    // the body width of 300.
    EXPECT_EQ(300, rows[0]->GetBounds().right - rows[0]->GetBounds().left);
    // Captions have no header to go to now.
    auto* caption = new ui::CListHeaderItemUI;
    EXPECT_FALSE(list->AppendChild(caption));
    // The list refused the caption, so it still belongs to this test and has to be disposed of
    // here.
    caption->Dispose();
    OffscreenDib dib(300, 200, 0xFF000000);
    PaintInto(list, dib);
    // A new header takes its place.
    EXPECT_TRUE(list->AppendChild(new ui::CListHeaderUI));
    EXPECT_NE(nullptr, list->GetHeaderControl());
}

TEST(ListBrokenInput, OddlyNestedLayoutsGiveDefinedTrees)
{
    ControlHost host(320, 240);
    struct Case {
        const char* what;
        const wchar_t* markup;
        // Expected child count of the built control. For a list this leaves out headers and
        // captions: the first case has two headers, a caption and one row, and expects 1.
        int items;
    };
    const Case cases[] = {
        {"two headers: the empty first one is replaced",
         L"<Window><List><ListHeader/><ListHeader><ListHeaderItem/></ListHeader><ListLabelElement/></List></Window>",
         1},
        {"captions straight in the list go to its header",
         L"<Window><List><ListHeaderItem/><ListHeaderItem/><ListTextElement/></List></Window>", 1},
        {"a tree refuses rows that are no nodes",
         L"<Window><TreeView><ListLabelElement/><TreeNode text=\"n\"/></TreeView></Window>", 1},
        {"a combo keeps a child that is no item",
         L"<Window><Combo><Button text=\"b\"/><ListLabelElement text=\"x\"/></Combo></Window>", 2},
        {"an element outside any list", L"<Window><ListContainerElement><Label/></ListContainerElement></Window>", 1},
        {"an empty list", L"<Window><List/></Window>", 0},
    };
    for (const Case& c : cases) {
        ui::CControlUI* built = BuildLayout(host.manager(), c.markup);
        // The pointer is used right below, so a failed build ends the test here, and the later
        // cases do not run.
        ASSERT_NE(nullptr, built) << c.what;
        host.Add(built, kBounds);
        auto* container = static_cast<ui::IContainerUI*>(built->LookupInterface(L"IContainer"));
        ASSERT_NE(nullptr, container) << c.what;
        EXPECT_EQ(c.items, container->GetChildCount()) << c.what;
        built->SetBounds(kBounds, false);
        OffscreenDib dib(300, 200, 0xFF000000);
        PaintInto(built, dib);
        // The lookup gives null for controls of another kind, which skips the block. The list
        // cases hold at most one row, so index 5 is out of range and the selection must be
        // refused.
        if (auto* list = static_cast<ui::CListUI*>(built->LookupInterface(L"List"))) {
            EXPECT_FALSE(list->SelectItemAt(5, false, true)) << c.what;
        }
        // Combo indexes count the children that are no items too: the button holds index 0 and
        // refuses selection, while the list element behind it is reached at index 1.
        if (auto* combo = static_cast<ui::CComboUI*>(built->LookupInterface(L"Combo"))) {
            EXPECT_FALSE(combo->SelectItemAt(0, false, true)) << c.what << ": a button is no item";
            EXPECT_TRUE(combo->SelectItemAt(1, false, true)) << c.what;
        }
    }
}

// One caption stands in the header and one directly in the list. The second joins the first,
// giving columns from 0 to 50 and from 50 to 110, hence a right edge of 110. Counting a caption
// twice would give a third column.
TEST(ListBrokenInput, CaptionsBeyondTheHeaderAreCountedOnce)
{
    ControlHost host(320, 240);
    ui::CControlUI* built = BuildLayout(host.manager(),
        L"<Window><List><ListHeader><ListHeaderItem width=\"50\"/></ListHeader>"
        L"<ListHeaderItem width=\"60\"/></List></Window>");
    ASSERT_NE(nullptr, built);
    host.Add(built, kBounds);
    auto* list = static_cast<ui::CListUI*>(built->LookupInterface(L"List"));
    ASSERT_NE(nullptr, list);
    list->SetBounds(kBounds, false);
    EXPECT_EQ(2, list->GetListStyle()->columnCount);
    EXPECT_EQ(110, list->GetListStyle()->columns[1].right);
}

}  // namespace
