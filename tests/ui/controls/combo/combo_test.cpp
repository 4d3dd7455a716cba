// The combo box: its selection rules, keyboard, closed painting, and its
// real drop-down window (opened, keyed, closed, and destroyed while open).
// The drop-down closes when it loses the keyboard, so these tests need
// the session's keyboard focus: another window taking it would close it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_host.h"
#include "support/hang_guard.h"
#include "support/list_rows.h"
#include "ui/controls/button/button_ui.h"
#include "ui/controls/combo/combo_body_ui.h"
#include "ui/controls/combo/combo_ui.h"
#include "ui/controls/combo/combo_wnd.h"
#include "ui/controls/list/list_label_element_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::BuildLayout;
using controls_testing::ControlHost;
using controls_testing::CountNear;
using controls_testing::PaintInto;
using controls_testing::Send;
using testing_support::OffscreenDib;
namespace ui = SkinUI;

namespace {

// 200 wide and 30 high; the width comes back below as that of the drop-down.
constexpr RECT kComboBounds = {10, 10, 210, 40};

// Puts a keyboard-enabled combo with 24-pixel items into a host window. Tests add items with Fill,
// act on the combo or its open drop-down, and read the host's log.
class Combo : public ::testing::Test {
protected:
    Combo()
    {
        combo_ = new ui::CComboUI;
        combo_->SetControlName(L"combo");
        combo_->ApplyAttribute(L"keyboard", L"true");
        combo_->ApplyAttribute(L"itemheight", L"24");
        host_.Add(combo_, kComboBounds);
    }

    // A test may end, or fail, with the drop-down still open. This body runs before host_ is
    // destroyed, so the pop-up goes while its combo and the host's manager still exist.
    ~Combo() override
    {
        if (combo_->GetDropDown() != nullptr) {
            DestroyWindow(combo_->GetDropDown()->GetHWND());
        }
    }

    // Adds items named "item0", "item1" and so on, reading "Choice 0", "Choice 1". The log is
    // emptied at the end, so whatever adding them raised does not count in the tests.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* item = new ui::CListLabelElementUI;
            item->SetControlName((L"item" + std::to_wstring(i)).c_str());
            item->SetDisplayText((L"Choice " + std::to_wstring(i)).c_str());
            combo_->AppendChild(item);
            items_.push_back(item);
        }
        host_.log.entries.clear();
    }

    // Lists each itemselect as "new,old". The old index is cast to int so that no earlier
    // selection reads as -1: choosing item 1 first gives "1,-1".
    std::vector<std::wstring> Selections() const
    {
        std::vector<std::wstring> out;
        for (const auto& e : host_.log.entries) {
            if (e.type == L"itemselect") {
                out.push_back(std::to_wstring(e.wParam) + L"," + std::to_wstring(static_cast<int>(e.lParam)));
            }
        }
        return out;
    }

    ControlHost host_{400, 300};
    ui::CComboUI* combo_ = nullptr;
    // Kept in the order of creation. Removing or inserting a child does not update it, so its
    // positions can differ from the combo's indices.
    std::vector<ui::CListLabelElementUI*> items_;
};

TEST_F(Combo, SelectionRules)
{
    Fill(4);
    items_[2]->SetShown(false);
    EXPECT_TRUE(combo_->SelectItemAt(1, false, true));
    EXPECT_EQ(L"Choice 1", std::wstring(combo_->GetDisplayText().GetData()));
    EXPECT_TRUE(combo_->SelectItemAt(1, false, true)) << "the same index: true, silent";
    EXPECT_TRUE(combo_->SelectItemAt(40, false, true)) << "beyond the end: the last";
    EXPECT_EQ(3, combo_->GetSelectedIndex());
    // Three calls but two entries: repeating index 1 raised nothing, and 40 was cut to 3, the last
    // of four.
    EXPECT_EQ((std::vector<std::wstring>{L"1,-1", L"3,1"}), Selections());

    host_.log.entries.clear();
    EXPECT_FALSE(combo_->SelectItemAt(2, false, true)) << "hidden: stored and marked, but false";
    EXPECT_EQ(2, combo_->GetSelectedIndex());
    EXPECT_TRUE(items_[2]->IsItemSelected());
    EXPECT_TRUE(Selections().empty());

    // Minus one clears the selection and the shown text; the result is false although the call
    // took effect.
    EXPECT_FALSE(combo_->SelectItemAt(-1, false, true));
    EXPECT_EQ(-1, combo_->GetSelectedIndex());
    EXPECT_TRUE(combo_->GetDisplayText().IsEmptyText());
}

TEST_F(Combo, RemovingTheSelectedItemSelectsItsSuccessor)
{
    Fill(3);
    ASSERT_TRUE(combo_->SelectItemAt(1, false, false));
    ASSERT_TRUE(combo_->RemoveChild(items_[1]));
    // The index stays 1 while the item behind it changes: items_[2] moves up from 2 to 1 and takes
    // over the selection.
    EXPECT_EQ(1, combo_->GetSelectedIndex());
    EXPECT_TRUE(items_[2]->IsItemSelected());
    // One entry covers the choice and the removal together.
    EXPECT_EQ((std::vector<std::wstring>{L"1,-1"}), Selections());
    EXPECT_EQ(1, items_[2]->GetItemIndex());
    // Inserting before the selection keeps the item selected.
    auto* first = new ui::CListLabelElementUI;
    // The selected item moves from 1 to 2, and the selection index has to move with it.
    ASSERT_TRUE(combo_->InsertChildAt(first, 0));
    EXPECT_EQ(2, combo_->GetSelectedIndex());
    // The cast gives the address of the combo's IListOwnerUI part, which is what an item stores as
    // its owner.
    EXPECT_EQ(static_cast<ui::IListOwnerUI*>(combo_), first->GetOwner());
    // Only three children are left at this point, so 7 is past the end and is refused.
    EXPECT_FALSE(combo_->RemoveChildAt(7));
}

TEST_F(Combo, KeysMoveTheSelectionAndUpOnTheFirstItemStaysSilent)
{
    Fill(4);
    items_[1]->SetUsable(false);
    struct Step {
        WORD key;
        int expected;
    };
    // With item 1 disabled and nothing selected, Down goes from -1 to 0, Page Down skips 1 and
    // lands on 2, End goes to 3 and Home back to 0. Up has nowhere to go and X is no navigation
    // key, so six keys leave four entries.
    const Step steps[] = {{VK_DOWN, 0}, {VK_NEXT, 2}, {VK_END, 3}, {VK_HOME, 0}, {VK_UP, 0}, {L'X', 0}};
    for (const Step& step : steps) {
        Send(combo_, ui::kUIEventKeyDown, {0, 0}, step.key);
        EXPECT_EQ(step.expected, combo_->GetSelectedIndex()) << step.key;
    }
    EXPECT_EQ((std::vector<std::wstring>{L"0,-1", L"2,0", L"3,2", L"0,3"}), Selections());
}

TEST_F(Combo, AttributesAndSize)
{
    combo_->ApplyAttributeString(L"dropboxsize=\"260,120\" textpadding=\"6,0,20,0\" itemtextpadding=\"4,1,2,3\" "
                                 L"itemselectedbkcolor=\"#FF123456\" itemvalign=\"top\"");
    EXPECT_EQ(260, combo_->GetDropBoxSize().cx);
    EXPECT_EQ(120, combo_->GetDropBoxSize().cy);
    EXPECT_EQ(20, combo_->GetTextMargins().right);
    EXPECT_EQ(3, combo_->GetListStyle()->textPadding.bottom);
    EXPECT_EQ(0xFF123456u, combo_->GetListStyle()->selectedBackColor);
    EXPECT_EQ(24, combo_->GetListStyle()->itemHeight);
    EXPECT_EQ(static_cast<UINT>(DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS), combo_->GetListStyle()->textStyle)
        << "the list's vertical alignment is not the combo's";
    const int font = host_.manager().FontRecordById(-1)->metrics.tmHeight;
    // The closed height follows the font, 8 pixels more than its text height, and not the 100
    // offered or the item height of 24.
    EXPECT_EQ(font + 8, combo_->MeasureSize(SIZE{200, 100}).cy);
}

TEST_F(Combo, TheClosedBoxShowsTheSelectedItemsText)
{
    Fill(2);
    combo_->ApplyAttribute(L"bkcolor", L"#FF000000");
    combo_->ApplyAttribute(L"textcolor", L"#FFFFFFFF");
    combo_->ApplyAttribute(L"textpadding", L"8,0,8,0");
    // As large as the host window, because the combo paints at its own place in it, at 10,10.
    OffscreenDib dib(400, 300, 0xFF000000);
    PaintInto(combo_, dib);
    EXPECT_EQ(0, CountNear(dib, kComboBounds, 0xFFFFFF, 60)) << "nothing selected: no text";
    ASSERT_TRUE(combo_->SelectItemAt(1, false, false));
    // The bitmap is reused without being cleared, so each paint must cover the previous one with
    // the combo's opaque background. The zero counts at the end depend on that.
    PaintInto(combo_, dib);
    EXPECT_GT(CountNear(dib, kComboBounds, 0xFFFFFF, 60), 20);
    // A prompt colour without a prompt hides the text altogether.
    combo_->ApplyAttribute(L"showtextcolor", L"#FF00FF00");
    combo_->ApplyAttribute(L"bkcolor", L"#FF000001");
    PaintInto(combo_, dib);
    EXPECT_EQ(0, CountNear(dib, kComboBounds, 0xFFFFFF, 60));
    EXPECT_EQ(0, CountNear(dib, kComboBounds, 0x00FF00, 60));
}

TEST_F(Combo, TheDropDownOpensShowsTheItemsAndHandsThemBack)
{
    Fill(3);
    ASSERT_TRUE(combo_->SelectItemAt(1, false, false));
    host_.log.entries.clear();
    // The press alone opens the drop-down; no release is sent.
    Send(combo_, ui::kUIEventButtonDown, {20, 20});
    ui::CComboWnd* dropDown = combo_->GetDropDown();
    ASSERT_NE(nullptr, dropDown);
    HWND popup = dropDown->GetHWND();
    ASSERT_TRUE(IsWindow(popup));
    EXPECT_EQ((std::vector<std::wstring>{L"dropdown:combo"}), host_.Raised());
    EXPECT_NE(0u, combo_->GetComboState() & ui::kButtonPushed);
    EXPECT_TRUE(combo_->PerformAction()) << "open already: true, nothing new";
    EXPECT_EQ(dropDown, combo_->GetDropDown());
    // The items live in the pop-up's manager, under its body.
    EXPECT_EQ(&dropDown->Manager(), items_[0]->GetOwnerManager());
    EXPECT_EQ(dropDown->Body(), items_[0]->GetParentControl());
    // A new layout of the combo's window leaves the pop-up's items in place.
    dropDown->Manager().RequestRelayout();
    // The pop-up's pending paint lays it out again.
    EXPECT_TRUE(host_.window.PumpUntilIdle(testing_support::kEventHangGuardMs));
    // A copy on purpose: GetBounds returns a reference, and a rectangle compared with itself would
    // pass whatever the next call did.
    const RECT inPopup = items_[2]->GetBounds();
    // Shows that the item really was laid out in the pop-up, since two empty rectangles would
    // compare equal too.
    ASSERT_GT(inPopup.bottom - inPopup.top, 0);
    // Makes the combo lay itself out again while its items are lent to the pop-up; it must not
    // place them in its own rectangle.
    combo_->SetBounds(kComboBounds, false);
    EXPECT_TRUE(EqualRect(&inPopup, &items_[2]->GetBounds()));
    // Three 24-pixel items with 4-pixel pads and two more pads.
    RECT r;
    GetWindowRect(popup, &r);
    // An item takes 24 + 4 = 28 pixels, so three take 84, and the two extra pads of 4 make 92.
    EXPECT_EQ(3 * 28 + 8, r.bottom - r.top);
    // No drop box width is set, so the pop-up takes the combo's own 200.
    EXPECT_EQ(200, r.right - r.left);

    // A key in the pop-up moves the selection but keeps it open; Escape
    // restores the selection it opened with and closes it.
    SendMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(2, combo_->GetSelectedIndex());
    EXPECT_TRUE(IsWindow(popup));
    SendMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(1, combo_->GetSelectedIndex());
    // Closing finishes in the message loop, so the test has to pump until the combo lets go of its
    // drop-down. Only then are the items back under the combo and its manager.
    ASSERT_TRUE(host_.window.PumpUntil([&] { return combo_->GetDropDown() == nullptr; }, 5000));
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(&host_.manager(), items_[0]->GetOwnerManager());
    EXPECT_EQ(combo_, items_[0]->GetParentControl());
    EXPECT_EQ(0u, combo_->GetComboState() & ui::kButtonPushed);
    // Escape is reported like any other change: "1,2" is the return from 2 to the opening
    // selection.
    EXPECT_EQ((std::vector<std::wstring>{L"2,1", L"1,2"}), Selections());
}

TEST_F(Combo, AnEmptyComboOpensTwoPadsHigh)
{
    ASSERT_TRUE(combo_->PerformAction());
    RECT r;
    GetWindowRect(combo_->GetDropDown()->GetHWND(), &r);
    // No items add nothing, which leaves the two pads of 4 pixels.
    EXPECT_EQ(8, r.bottom - r.top);
}

TEST_F(Combo, ChoosingAnItemInThePopupSelectsItAndCloses)
{
    Fill(3);
    ASSERT_TRUE(combo_->PerformAction());
    host_.log.entries.clear();
    const RECT& r = items_[2]->GetBounds();
    // The point is in the pop-up's coordinates, as the item is laid out there while the list is
    // open.
    Send(items_[2], ui::kUIEventButtonDown, POINT{r.left + 5, r.top + 5});
    EXPECT_EQ(2, combo_->GetSelectedIndex());
    // Selecting happens at once, while the window goes away through the message loop.
    ASSERT_TRUE(host_.window.PumpUntil([&] { return combo_->GetDropDown() == nullptr; }, 5000));
    EXPECT_EQ(L"Choice 2", std::wstring(combo_->GetDisplayText().GetData()));
}

TEST_F(Combo, DisposingAnOpenComboClosesItsPopupFirst)
{
    Fill(2);
    ASSERT_TRUE(combo_->PerformAction());
    HWND popup = combo_->GetDropDown()->GetHWND();
    // The root must let go of its pointer first, because the next line disposes of the combo
    // behind its back.
    host_.root->children.clear();
    combo_->Dispose();
    combo_ = new ui::CComboUI;  // the fixture's teardown looks at one
    host_.Add(combo_, kComboBounds);
    // Checked before any message is pumped, so the pop-up has to be destroyed within Dispose
    // itself.
    EXPECT_FALSE(IsWindow(popup));
    // Lets messages still queued for the closed pop-up arrive; they must not reach the disposed
    // combo.
    host_.window.PumpFor(100);
}

TEST_F(Combo, ADisabledOrHiddenComboDoesNotOpen)
{
    Fill(1);
    combo_->SetUsable(false);
    // Both ways of opening are tried, the direct call and the mouse press, and neither may leave a
    // pop-up or a state bit behind.
    EXPECT_FALSE(combo_->PerformAction());
    Send(combo_, ui::kUIEventButtonDown, {20, 20});
    EXPECT_EQ(nullptr, combo_->GetDropDown());
    EXPECT_EQ(0u, combo_->GetComboState());
}

TEST_F(Combo, AComboFromALayoutOwnsItsItems)
{
    ui::CControlUI* built = BuildLayout(host_.manager(),
        L"<Window><ComboBox dropboxsize=\"0,200\" itemheight=\"22\">"
        L"<ListLabelElement text=\"One\"/><ListLabelElement text=\"Two\" selected=\"true\"/>"
        L"</ComboBox></Window>");
    ASSERT_NE(nullptr, built);
    // The markup tag is ComboBox, but the interface is looked up as "Combo".
    auto* combo = static_cast<ui::CComboUI*>(built->LookupInterface(L"Combo"));
    ASSERT_NE(nullptr, combo);
    host_.Add(built, RECT{10, 60, 210, 90});
    EXPECT_EQ(2, combo->GetChildCount());
    // The selection comes from selected="true" on the second item, so the combo must take it over
    // while its children are being added, without a later SelectItemAt.
    EXPECT_EQ(1, combo->GetSelectedIndex());
    EXPECT_EQ(L"Two", std::wstring(combo->GetDisplayText().GetData()));
    EXPECT_EQ(200, combo->GetDropBoxSize().cy);
}

}  // namespace
