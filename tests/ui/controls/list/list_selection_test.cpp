// The list's single selection, its bookkeeping when items come and go, and
// the keyboard and wheel navigation, on a list in a real window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_host.h"
#include "support/list_rows.h"
#include "ui/controls/list/list_container_element_ui.h"
#include "ui/controls/list/list_label_element_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using controls_testing::AddLabelRows;
using controls_testing::ControlHost;
using controls_testing::Send;
namespace ui = SkinUI;

namespace {

// Puts a 300 x 200 list in a 320 x 240 host window. With 20-pixel rows and the header hidden, ten
// rows fit, and the scroll offsets and page sizes expected in the tests rest on that. What the
// list holds is compared with two independent sources: the flags on the rows themselves and the
// event log of the host.
class ListSelection : public ::testing::Test {
protected:
    ListSelection()
    {
        list_ = new ui::CListUI;
        list_->SetControlName(L"list");
        list_->ApplyAttribute(L"itemheight", L"20");
        list_->ApplyAttribute(L"keyboard", L"true");
        list_->ApplyAttribute(L"vscrollbar", L"true");
        // No header: the body is the whole 200-pixel list.
        list_->ApplyAttribute(L"header", L"hidden");
        host_.Add(list_, RECT{0, 0, 300, 200});
    }

    // Rows are laid out and the log is emptied last, so a test sees just the events of its own
    // actions. A test that builds its rows without this method has to do both steps itself.
    void Fill(int count)
    {
        rows_ = AddLabelRows(*list_, count);
        Relayout();
        host_.log.entries.clear();
    }

    // Passes the same rectangle again to have the list place its rows anew after rows were added,
    // hidden or disabled.
    void Relayout() { list_->SetBounds(RECT{0, 0, 300, 200}, false); }

    // "itemselect(new,previous)" entries, in order.
    std::vector<std::wstring> Selections() const
    {
        // The new index comes from wParam and the previous one from lParam. The cast to int lets
        // "no previous item" read as -1, so a first selection of row 2 gives "2,-1".
        std::vector<std::wstring> out;
        for (const auto& e : host_.log.entries) {
            if (e.type == L"itemselect") {
                out.push_back(std::to_wstring(e.wParam) + L"," + std::to_wstring(static_cast<int>(e.lParam)));
            }
        }
        return out;
    }

    // Asks the rows rather than the list, so a flag left behind on an old row shows up even when
    // the selected index is right. It goes through every pointer in rows_, so use it before rows
    // are removed.
    int SelectedRowCount() const
    {
        int n = 0;
        for (auto* row : rows_) {
            n += row->IsItemSelected() ? 1 : 0;
        }
        return n;
    }

    ControlHost host_{320, 240};
    ui::CListUI* list_ = nullptr;
    // The rows in the order they were created. Moves, inserts and removals in the list do not
    // touch this vector, so rows_[3] stays the same control wherever the list has put it.
    std::vector<ui::CListLabelElementUI*> rows_;
};

// The last argument asks for a report: with true, each change logs one "itemselect" holding the
// new and the previous index. Going from nothing to 2 and then to 4 gives "2,-1" and "4,2".
TEST_F(ListSelection, SelectingMovesTheOneSelectedItemAndReports)
{
    Fill(5);
    EXPECT_TRUE(list_->SelectItemAt(2, false, true));
    EXPECT_TRUE(list_->SelectItemAt(4, false, true));
    EXPECT_EQ(4, list_->GetSelectedIndex());
    EXPECT_TRUE(rows_[4]->IsItemSelected());
    EXPECT_FALSE(rows_[2]->IsItemSelected());
    EXPECT_EQ(1, SelectedRowCount());
    EXPECT_EQ((std::vector<std::wstring>{L"2,-1", L"4,2"}), Selections());

    // The same index again: true and silent.
    host_.log.entries.clear();
    EXPECT_TRUE(list_->SelectItemAt(4, false, true));
    EXPECT_TRUE(Selections().empty());
}

// A refused target is not a no-op: the call returns false and the old selection is lost as well.
// No "itemselect" is raised for it even though reporting was asked for, so a listener cannot learn
// of the loss from that event.
TEST_F(ListSelection, RefusedTargetsDeselectThePreviousItem)
{
    Fill(5);
    rows_[1]->SetShown(false);
    rows_[3]->SetUsable(false);
    struct Case {
        int index;
        const char* what;
    };
    for (const Case& c : {Case{-1, "negative"}, Case{1, "hidden"}, Case{3, "disabled"}, Case{9, "missing"}}) {
        // Each case begins with row 0 selected again, because the case before it left nothing
        // selected and there would be no previous item to lose.
        ASSERT_TRUE(list_->SelectItemAt(0, false, true));
        host_.log.entries.clear();
        EXPECT_FALSE(list_->SelectItemAt(c.index, false, true)) << c.what;
        EXPECT_EQ(-1, list_->GetSelectedIndex()) << c.what;
        EXPECT_EQ(0, SelectedRowCount()) << c.what;
        EXPECT_TRUE(Selections().empty()) << c.what;
    }
}

// With row 1 of four removed, row 2 slides to index 1 and becomes the selected one. The index
// number is unchanged, yet an event is raised because the item behind it is another one. It reads
// "1,-1": the removed item is not reported as the previous selection.
TEST_F(ListSelection, RemovingTheSelectedItemSelectsItsSuccessor)
{
    Fill(4);
    ASSERT_TRUE(list_->SelectItemAt(1, false, true));
    host_.log.entries.clear();
    ASSERT_TRUE(list_->RemoveChild(rows_[1]));
    EXPECT_EQ(1, list_->GetSelectedIndex());
    EXPECT_TRUE(rows_[2]->IsItemSelected());
    EXPECT_EQ((std::vector<std::wstring>{L"1,-1"}), Selections());
    // Items store their own index, so after a removal the stored numbers must again match the
    // positions in the list.
    for (int i = 0; i < list_->GetChildCount(); ++i) {
        EXPECT_EQ(i, ui::AsListItem(list_->GetChildAt(i))->GetItemIndex());
    }
}

// Index 2 was the end of the list, so there is no successor to take over and the selection steps
// back to index 1.
TEST_F(ListSelection, RemovingTheLastSelectedItemFallsBackToTheOneBefore)
{
    Fill(3);
    ASSERT_TRUE(list_->SelectItemAt(2, false, true));
    ASSERT_TRUE(list_->RemoveChildAt(2));
    EXPECT_EQ(1, list_->GetSelectedIndex());
    EXPECT_TRUE(rows_[1]->IsItemSelected());
}

// With no neighbour to take over, the index returns to -1 silently. Removing at index 0 once more
// finds an empty list and is refused with false.
TEST_F(ListSelection, RemovingTheOnlyItemLeavesNoSelectionAndRaisesNothing)
{
    Fill(1);
    ASSERT_TRUE(list_->SelectItemAt(0, false, true));
    host_.log.entries.clear();
    ASSERT_TRUE(list_->RemoveChildAt(0));
    EXPECT_EQ(-1, list_->GetSelectedIndex());
    EXPECT_TRUE(Selections().empty());
    EXPECT_FALSE(list_->RemoveChildAt(0));
}

// The selection belongs to the item, not to the number: a row inserted at 0 pushes the selected
// row from index 1 to 2. The new row must also have received its index and its owner from the
// insertion.
TEST_F(ListSelection, InsertingBeforeTheSelectionKeepsTheSameItemSelected)
{
    Fill(3);
    ASSERT_TRUE(list_->SelectItemAt(1, false, false));
    auto* added = new ui::CListLabelElementUI;
    ASSERT_TRUE(list_->InsertChildAt(added, 0));
    EXPECT_EQ(2, list_->GetSelectedIndex());
    EXPECT_EQ(rows_[1], list_->GetChildAt(2));
    EXPECT_EQ(0, added->GetItemIndex());
    EXPECT_EQ(static_cast<ui::IListOwnerUI*>(list_), added->GetOwner());
    for (int i = 0; i < list_->GetChildCount(); ++i) {
        EXPECT_EQ(i, ui::AsListItem(list_->GetChildAt(i))->GetItemIndex());
    }
}

// A move has to update three things together: the order of the children, the index stored in each
// row and the selected index of the list.
TEST_F(ListSelection, MovesKeepTheSelectionOnItsItem)
{
    Fill(6);
    ASSERT_TRUE(list_->SelectItemAt(5, false, false));
    // Rows 3..5 to the front: the selected row 5 lands at index 2.
    ASSERT_TRUE(list_->MoveChildRangeTo(rows_[3], 3, 0));
    EXPECT_EQ(2, list_->GetSelectedIndex());
    // Position i of the list must hold rows_[order[i]]. The block 3, 4, 5 keeps its inner order
    // and the other rows close up behind it.
    const std::vector<int> order = {3, 4, 5, 0, 1, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rows_[order[i]], list_->GetChildAt(i)) << i;
        EXPECT_EQ(i, rows_[order[i]]->GetItemIndex()) << i;
    }
    // The target is the final position: row 5 goes from index 2 back to 5, which leaves the order
    // 3, 4, 0, 1, 2, 5. A range of four placed at index 3 would therefore need indexes up to 6,
    // one more than exist.
    ASSERT_TRUE(list_->MoveChildTo(rows_[5], 5));
    EXPECT_EQ(5, list_->GetSelectedIndex());
    EXPECT_EQ(5, rows_[5]->GetItemIndex());

    // Ranges past the end and unknown controls are refused and change nothing.
    EXPECT_FALSE(list_->MoveChildRangeTo(rows_[0], 4, 3));
    EXPECT_FALSE(list_->MoveChildRangeTo(nullptr, 1, 0));
    EXPECT_FALSE(list_->MoveChildRangeTo(rows_[0], -1, 0));
    // A row on the stack that never joined the list. The refusal also matters for its lifetime,
    // since the list must not keep a pointer to it after the test returns.
    ui::CListLabelElementUI stranger;
    EXPECT_FALSE(list_->MoveChildTo(&stranger, 0));
    EXPECT_EQ(5, list_->GetSelectedIndex());
}

// The arrow keys look for the next row that is both shown and usable, and stay put when there is
// none in that direction. Without a selection, Down starts at row 0.
TEST_F(ListSelection, KeysMoveTheSelection)
{
    Fill(6);
    rows_[2]->SetUsable(false);
    rows_[4]->SetShown(false);
    Relayout();
    struct Step {
        WORD key;
        int expected;
    };
    // The steps build on each other: each expected index starts from the result of the step
    // before, so adding or reordering a step changes those after it. The last two keys are not
    // navigation keys and must leave row 5 selected.
    const Step steps[] = {
        {VK_DOWN, 0}, {VK_DOWN, 1}, {VK_DOWN, 3},  // skips the disabled row
        {VK_DOWN, 5},                              // skips the hidden row
        {VK_DOWN, 5}, {VK_UP, 3},   {VK_UP, 1},   {VK_HOME, 0}, {VK_END, 5}, {L'A', 5}, {VK_F5, 5},
    };
    for (const Step& step : steps) {
        Send(list_, ui::kUIEventKeyDown, {0, 0}, step.key);
        EXPECT_EQ(step.expected, list_->GetSelectedIndex()) << "key " << step.key;
    }
}

// Either condition alone stops the keys. Keyboard use is switched back on before the list is
// disabled, so the second half depends on the disabled state alone.
TEST_F(ListSelection, KeysNeedAnEnabledKeyboardList)
{
    Fill(3);
    list_->SetAcceptsKeyboard(false);
    Send(list_, ui::kUIEventKeyDown, {0, 0}, VK_DOWN);
    EXPECT_EQ(-1, list_->GetSelectedIndex());
    list_->SetAcceptsKeyboard(true);
    list_->SetUsable(false);
    Send(list_, ui::kUIEventKeyDown, {0, 0}, VK_DOWN);
    EXPECT_EQ(-1, list_->GetSelectedIndex());
}

// Home has no row to go to and Return has no item to activate. The log must be entirely empty, so
// no activation without an item slips through.
TEST_F(ListSelection, HomeOnAnEmptyListAndReturnWithoutSelectionDoNothing)
{
    Fill(0);
    Send(list_, ui::kUIEventKeyDown, {0, 0}, VK_HOME);
    Send(list_, ui::kUIEventKeyDown, {0, 0}, VK_RETURN);
    EXPECT_EQ(-1, list_->GetSelectedIndex());
    EXPECT_TRUE(host_.log.entries.empty());
}

// The row is selected with reporting off, so the log still holds nothing when Return is sent and
// the activation is its sole entry.
TEST_F(ListSelection, ReturnActivatesTheSelectedItem)
{
    Fill(3);
    ASSERT_TRUE(list_->SelectItemAt(1, false, false));
    Send(list_, ui::kUIEventKeyDown, {0, 0}, VK_RETURN);
    EXPECT_EQ((std::vector<std::wstring>{L"itemactivate:row1"}), host_.Raised());
}

// Forty rows make 800 pixels of content, enough to scroll a full page of 200. Row 0 stays selected
// although it has left the visible part, so paging must not pull the selection along.
TEST_F(ListSelection, PageKeysScrollWithoutSelecting)
{
    Fill(40);
    ASSERT_TRUE(list_->SelectItemAt(0, false, false));
    Send(list_, ui::kUIEventKeyDown, {0, 0}, VK_NEXT);
    EXPECT_EQ(200, list_->GetScrollOffset().cy);  // one visible height
    EXPECT_EQ(0, list_->GetSelectedIndex());
    Send(list_, ui::kUIEventKeyDown, {0, 0}, VK_PRIOR);
    EXPECT_EQ(0, list_->GetScrollOffset().cy);
}

TEST_F(ListSelection, WheelScrollsOrSelects)
{
    Fill(40);
    // The last argument gives the direction: 1 moves towards the end of the list and 0 back. The
    // size of one step is not fixed here, just that it is above zero and that a step back undoes
    // it.
    Send(list_, ui::kUIEventScrollWheel, {50, 50}, 1);
    const int line = list_->GetScrollOffset().cy;
    EXPECT_GT(line, 0);
    EXPECT_EQ(-1, list_->GetSelectedIndex());
    Send(list_, ui::kUIEventScrollWheel, {50, 50}, 0);
    EXPECT_EQ(0, list_->GetScrollOffset().cy);

    // From here the wheel moves the selection. Nothing is selected yet, so the first turn picks
    // row 0 and the second row 1.
    list_->ApplyAttribute(L"scrollselect", L"true");
    Send(list_, ui::kUIEventScrollWheel, {50, 50}, 1);
    Send(list_, ui::kUIEventScrollWheel, {50, 50}, 1);
    EXPECT_EQ(1, list_->GetSelectedIndex());
    Send(list_, ui::kUIEventScrollWheel, {50, 50}, 0);
    EXPECT_EQ(0, list_->GetSelectedIndex());
}

// The list scrolls by the least amount that shows the row. Row 15 covers 300 to 320, so its bottom
// meets the body's bottom at offset 320 - 200 = 120. Row 3 starts at 60, above that view, so the
// offset drops to 60 and the row sits at the top.
TEST_F(ListSelection, SelectingScrollsTheItemIntoView)
{
    Fill(40);  // 20-pixel rows in a 200-pixel body: rows 0..9 visible
    ASSERT_TRUE(list_->SelectItemAt(15, false, false));
    // Bounds are read after the selection because scrolling moves the rows: they are positions in
    // the window, not in the content.
    const RECT row = rows_[15]->GetBounds();
    EXPECT_EQ(200, row.bottom);  // its bottom on the body's bottom
    EXPECT_EQ(120, list_->GetScrollOffset().cy);
    ASSERT_TRUE(list_->SelectItemAt(3, false, false));
    EXPECT_EQ(0, rows_[3]->GetBounds().top);
    EXPECT_EQ(60, list_->GetScrollOffset().cy);
    // A row already in view leaves the offset alone.
    ASSERT_TRUE(list_->SelectItemAt(5, false, false));
    EXPECT_EQ(60, list_->GetScrollOffset().cy);
}

// The list has no rows, so both events concern the list itself and the log carries its name.
TEST_F(ListSelection, RightButtonAndDoubleClickOnTheListAreReported)
{
    Fill(0);
    Send(list_, ui::kUIEventRightButtonDown, {10, 10});
    Send(list_, ui::kUIEventDoubleClick, {10, 10});
    EXPECT_EQ((std::vector<std::wstring>{L"rightbuttondown:list", L"doubblebuttonclick:list"}), host_.Raised());
}

// Without multiple expansion the list keeps one open item. The order of events is part of the
// contract: the old item reports its collapse before the new one reports its expansion, so a
// listener does not see two open items in between.
TEST_F(ListSelection, ExpandingASecondItemCollapsesTheFirstFirst)
{
    std::vector<ui::CListContainerElementUI*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* row = new ui::CListContainerElementUI;
        row->SetControlName((L"box" + std::to_wstring(i)).c_str());
        row->SetExpandable(true);
        list_->AppendChild(row);
        rows.push_back(row);
    }
    Relayout();
    host_.log.entries.clear();
    ASSERT_TRUE(rows[0]->SetItemExpandedState(true));
    EXPECT_EQ(0, list_->GetExpandedIndex());
    ASSERT_TRUE(rows[2]->SetItemExpandedState(true));
    EXPECT_EQ(2, list_->GetExpandedIndex());
    EXPECT_FALSE(rows[0]->IsItemExpanded());
    EXPECT_EQ((std::vector<std::wstring>{L"itemexpand:box0", L"itemcollapse:box0", L"itemexpand:box2"}),
              host_.Raised());

    host_.log.entries.clear();
    // Now an open item is left alone: row 2 stays expanded and the log has no collapse entry.
    list_->ApplyAttribute(L"multiexpanding", L"true");
    ASSERT_TRUE(rows[1]->SetItemExpandedState(true));
    EXPECT_TRUE(rows[2]->IsItemExpanded());
    EXPECT_EQ((std::vector<std::wstring>{L"itemexpand:box1"}), host_.Raised());

    // A hidden item cannot be expanded through the list.
    rows[0]->SetShown(false);
    EXPECT_FALSE(list_->SetItemExpanded(0, true));
    list_->RemoveAllChildren();
    EXPECT_EQ(-1, list_->GetExpandedIndex());
    EXPECT_EQ(0, list_->GetChildCount());
}

// The flag on the row and the index in the list are separate records, and hiding the row must
// clear both.
TEST_F(ListSelection, HidingTheSelectedItemDeselectsIt)
{
    Fill(3);
    ASSERT_TRUE(list_->SelectItemAt(1, false, true));
    host_.log.entries.clear();
    rows_[1]->SetShown(false);
    EXPECT_FALSE(rows_[1]->IsItemSelected());
    EXPECT_EQ(-1, list_->GetSelectedIndex());
}

}  // namespace
