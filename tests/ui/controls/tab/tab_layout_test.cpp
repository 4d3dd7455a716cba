/*
 * Checks how a tab layout keeps one current page while children are appended, inserted, removed or
 * chosen, and what it raises, lays out and paints as a result. Tests without a window build tabs
 * with MakeTabs and read indexes, visibility and bounds. The window fixture attaches such a tree
 * to a manager, which tabselect notifications and screen pixels need. The current page is a child
 * position, so a change before it moves the number but keeps the page. The last test covers the
 * creator that maps tags to controls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hang_guard.h"
#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "ui/controls/input_controls.h"
#include "ui/controls/tab/tab_layout_ui.h"

using SkinUI::CControlUI;
using SkinUI::CTabLayoutUI;
using testing_support::DisposeOnExit;
using testing_support::NotificationLog;
using testing_support::TestHostWindow;
using testing_support::kEventHangGuardMs;

namespace {

// A tab layout of `count` plain pages, each a control with a name "pageN".
CTabLayoutUI* MakeTabs(int count, std::vector<CControlUI*>* pages = nullptr)
{
    // The caller takes over the layout: it either wraps it in DisposeOnExit or attaches it to a
    // manager. With a count above 0, page 0 is already current on return.
    auto* tabs = new CTabLayoutUI;
    for (int i = 0; i < count; ++i) {
        auto* page = new CControlUI;
        page->SetControlName((L"page" + std::to_wstring(i)).c_str());
        tabs->AppendChild(page);
        if (pages != nullptr) {
            pages->push_back(page);
        }
    }
    return tabs;
}

std::vector<bool> Shown(CTabLayoutUI* tabs)
{
    std::vector<bool> shown;
    for (int i = 0; i < tabs->GetChildCount(); ++i) {
        shown.push_back(tabs->GetChildAt(i)->IsShown());
    }
    return shown;
}

// Reads the whole log each time and appends to args without clearing it, so a caller that reuses
// the vector must empty it first.
std::vector<std::wstring> TabSelects(const NotificationLog& log, std::vector<std::pair<WPARAM, LPARAM>>* args)
{
    std::vector<std::wstring> types;
    for (const auto& entry : log.entries) {
        if (entry.type == L"tabselect") {
            types.push_back(entry.type);
            if (args != nullptr) {
                args->push_back({entry.wParam, static_cast<LPARAM>(entry.lParam)});
            }
        }
    }
    return types;
}

TEST(TabLayout, AnswersItsTagAndInterfaces)
{
    DisposeOnExit<CTabLayoutUI> tabs(MakeTabs(0));
    EXPECT_STREQ(L"TabLayout", tabs->GetTypeName());
    EXPECT_EQ(tabs.get(), tabs->LookupInterface(L"TabLayout"));
    // The interface name is matched with its case, unlike the tag given to the creator, where
    // "tablayout" works too.
    EXPECT_EQ(nullptr, tabs->LookupInterface(L"tablayout"));
    EXPECT_NE(nullptr, tabs->LookupInterface(L"Container"));
    EXPECT_NE(nullptr, tabs->LookupInterface(L"IContainer"));
    EXPECT_EQ(-1, tabs->CurrentPage());
}

// No page is chosen here: appending alone makes the first page current and hides the ones after
// it.
TEST(TabLayout, FirstShownPageBecomesCurrentAndTheOthersHide)
{
    DisposeOnExit<CTabLayoutUI> tabs(MakeTabs(3));
    EXPECT_EQ(0, tabs->CurrentPage());
    EXPECT_EQ((std::vector<bool>{true, false, false}), Shown(tabs.get()));
}

TEST(TabLayout, AHiddenFirstChildLeavesTheNextShownOneCurrent)
{
    DisposeOnExit<CTabLayoutUI> tabs(new CTabLayoutUI);
    auto* hidden = new CControlUI;
    // Hidden before it is appended; a shown child would become the current page at once.
    hidden->SetShown(false);
    tabs->AppendChild(hidden);
    EXPECT_EQ(-1, tabs->CurrentPage());
    tabs->AppendChild(new CControlUI);
    EXPECT_EQ(1, tabs->CurrentPage());
}

// "selectedid" before the layout has a window: page switches, nothing raised.
TEST(TabLayout, SelectedIdAttributeTable)
{
    struct Row {
        const wchar_t* value;
        int expectedPage;
    };
    const Row rows[] = {
        {L"2", 2}, {L"1", 1}, {L"0", 0}, {L"3", 0},   // one past the end: refused
        {L"-1", 0}, {L"abc", 0}, {L"", 0}, {L"99999999999", 0}, {L"1x", 1},
    };
    // Each row starts from a new layout on page 0, so an expected 0 also stands for a value that
    // changed nothing, such as 3 or -1. "1x" counts as 1: the digits in front are enough.
    for (const Row& row : rows) {
        DisposeOnExit<CTabLayoutUI> tabs(MakeTabs(3));
        tabs->ApplyAttribute(L"selectedid", row.value);
        EXPECT_EQ(row.expectedPage, tabs->CurrentPage()) << "selectedid=" << row.value;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(i == row.expectedPage, tabs->GetChildAt(i)->IsShown());
        }
    }
}

TEST(TabLayout, ShowPageBoundsAndTheCurrentIndex)
{
    DisposeOnExit<CTabLayoutUI> tabs(MakeTabs(3));
    EXPECT_FALSE(tabs->ShowPage(3));
    EXPECT_FALSE(tabs->ShowPage(-1));
    // Asking for the page that is already current succeeds, unlike an index outside 0 to 2.
    EXPECT_TRUE(tabs->ShowPage(0));  // already current
    EXPECT_TRUE(tabs->ShowPage(2));
    EXPECT_EQ(2, tabs->CurrentPage());
    EXPECT_EQ((std::vector<bool>{false, false, true}), Shown(tabs.get()));
}

TEST(TabLayout, InsertingBeforeTheCurrentPageKeepsThatPageCurrent)
{
    std::vector<CControlUI*> pages;
    DisposeOnExit<CTabLayoutUI> tabs(MakeTabs(3, &pages));
    ASSERT_TRUE(tabs->ShowPage(1));
    auto* inserted = new CControlUI;
    // Page 1 moves to position 2 when a child enters at 0, and the current index has to follow it.
    // The new child stays hidden although it now comes first.
    ASSERT_TRUE(tabs->InsertChildAt(inserted, 0));
    EXPECT_EQ(2, tabs->CurrentPage());
    EXPECT_EQ(pages[1], tabs->GetChildAt(tabs->CurrentPage()));
    EXPECT_FALSE(inserted->IsShown());

    // After the current page: the index stays.
    auto* after = new CControlUI;
    // There are four children now, so 4 is the position just past the last one and still valid.
    ASSERT_TRUE(tabs->InsertChildAt(after, 4));
    EXPECT_EQ(2, tabs->CurrentPage());
    EXPECT_FALSE(after->IsShown());
    auto* outside = new CControlUI;
    // With five children, 9 is refused. The layout did not take the control, so the test disposes
    // of it.
    EXPECT_FALSE(tabs->InsertChildAt(outside, 9));
    outside->Dispose();
}

TEST(TabLayout, InsertIntoAnEmptyLayoutMakesThePageCurrent)
{
    DisposeOnExit<CTabLayoutUI> tabs(new CTabLayoutUI);
    auto* page = new CControlUI;
    ASSERT_TRUE(tabs->InsertChildAt(page, 0));
    EXPECT_EQ(0, tabs->CurrentPage());
    EXPECT_TRUE(page->IsShown());
}

TEST(TabLayout, RemovingPagesMovesTheCurrentIndex)
{
    std::vector<CControlUI*> pages;
    DisposeOnExit<CTabLayoutUI> tabs(MakeTabs(4, &pages));
    ASSERT_TRUE(tabs->ShowPage(2));

    // Before the current page: the index falls by one, same page.
    ASSERT_TRUE(tabs->RemoveChild(pages[0]));
    // The children are now pages 1, 2 and 3, and page 2 sits at index 1.
    EXPECT_EQ(1, tabs->CurrentPage());
    EXPECT_EQ(pages[2], tabs->GetChildAt(1));

    // The current page: the first remaining page is shown.
    ASSERT_TRUE(tabs->RemoveChild(pages[2]));
    // Pages 1 and 3 remain, so index 0 is page 1, which was hidden until now.
    EXPECT_EQ(0, tabs->CurrentPage());
    EXPECT_TRUE(pages[1]->IsShown());

    // Not a child, and null.
    auto* stranger = new CControlUI;
    EXPECT_FALSE(tabs->RemoveChild(stranger));
    stranger->Dispose();
    EXPECT_FALSE(tabs->RemoveChild(nullptr));

    // Page 1 is current here, so its removal hands over to page 3; removing that one as well
    // leaves no page and the index -1.
    ASSERT_TRUE(tabs->RemoveChild(pages[1]));
    ASSERT_TRUE(tabs->RemoveChild(pages[3]));
    EXPECT_EQ(-1, tabs->CurrentPage());
    EXPECT_EQ(0, tabs->GetChildCount());
}

TEST(TabLayout, RemoveAllChildrenLeavesNoPage)
{
    DisposeOnExit<CTabLayoutUI> tabs(MakeTabs(3));
    tabs->RemoveAllChildren();
    EXPECT_EQ(-1, tabs->CurrentPage());
    // The emptied layout must behave like a new one: the next child becomes current and stays
    // shown.
    auto* page = new CControlUI;
    tabs->AppendChild(page);
    EXPECT_EQ(0, tabs->CurrentPage());
    EXPECT_TRUE(page->IsShown());
}

// The current page fills the inner area less its padding, within its size
// bounds, at the area's top-left corner; other pages are not touched.
TEST(TabLayout, LaysOutOnlyTheCurrentPage)
{
    struct Row {
        const wchar_t* pageAttributes;
        RECT expected;
    };
    // The bounds {10, 20, 200, 140} less an inset of 5 give the area {15, 25, 195, 135}, 180 by
    // 110. Padding 5,6,7,8 shrinks that to {20, 31, 188, 127}. A maximum width of 60 ends the page
    // at 75, and a minimum height of 300 pushes its bottom to 325, beyond the area. A width of 500
    // is cut to its maximum of 100, so the right edge is 115.
    const Row rows[] = {
        {L"", {15, 25, 195, 135}},
        {L"width=\"50\" height=\"40\"", {15, 25, 65, 65}},
        {L"padding=\"5,6,7,8\"", {20, 31, 188, 127}},
        {L"maxwidth=\"60\" minheight=\"300\"", {15, 25, 75, 325}},
        {L"width=\"500\" maxwidth=\"100\"", {15, 25, 115, 135}},
    };
    for (const Row& row : rows) {
        DisposeOnExit<CTabLayoutUI> tabs(MakeTabs(2));
        tabs->ApplyAttribute(L"inset", L"5,5,5,5");
        tabs->GetChildAt(1)->ApplyAttributeString(row.pageAttributes);
        // Page 1 must be current before the bounds are set, as that call lays out the page current
        // at the time.
        ASSERT_TRUE(tabs->ShowPage(1));
        tabs->SetBounds(RECT{10, 20, 200, 140}, false);
        const RECT got = tabs->GetChildAt(1)->GetBounds();
        EXPECT_EQ(row.expected.left, got.left) << row.pageAttributes;
        EXPECT_EQ(row.expected.top, got.top);
        EXPECT_EQ(row.expected.right, got.right);
        EXPECT_EQ(row.expected.bottom, got.bottom);
        // Page 0 never had bounds of its own, so an empty rectangle shows that the layout passed
        // over it.
        const RECT untouched = tabs->GetChildAt(0)->GetBounds();
        EXPECT_TRUE(IsRectEmpty(&untouched));
    }
}

// Three tabs as the root of a real window, already laid out and painted when a test body starts.
// The log joins after the root is attached, and page 0 is current.
class TabLayoutWindow : public ::testing::Test {
protected:
    TabLayoutWindow() : host_(240, 160)
    {
        tabs_ = MakeTabs(3, &pages_);
        for (CControlUI* page : pages_) {
            page->ApplyAttribute(L"bkcolor", L"#FF202030");
        }
        host_.manager().AttachRoot(tabs_);
        host_.manager().AddNotifier(&log_);
        host_.Repaint();
        EXPECT_TRUE(host_.PumpUntilIdle(kEventHangGuardMs));
    }
    // Members die in reverse order, the log before the host, so the manager must forget the log
    // here.
    ~TabLayoutWindow() override { host_.manager().RemoveNotifier(&log_); }

    TestHostWindow host_;
    CTabLayoutUI* tabs_ = nullptr;
    std::vector<CControlUI*> pages_;
    NotificationLog log_;
};

TEST_F(TabLayoutWindow, SelectedIdWithAManagerRaisesTabSelectOnce)
{
    std::vector<std::pair<WPARAM, LPARAM>> args;
    tabs_->ApplyAttribute(L"selectedid", L"2");
    ASSERT_EQ(1u, TabSelects(log_, &args).size());
    EXPECT_EQ(2u, args[0].first);
    EXPECT_EQ(0, args[0].second);

    tabs_->ShowPage(2);  // current: nothing
    EXPECT_EQ(1u, TabSelects(log_, nullptr).size());
    // The quiet switch still has to update the current index, which the next notification reports
    // as the page left.
    tabs_->ShowPage(1, false);  // switched quietly
    EXPECT_EQ(1u, TabSelects(log_, nullptr).size());
    EXPECT_EQ(1, tabs_->CurrentPage());

    // The helper appends every logged entry again, so the old pair has to go before the next read.
    args.clear();
    tabs_->ShowPage(0);
    // The log still holds the first switch, so the new one is the second entry: page 0 chosen,
    // page 1 left. That 1 comes from the quiet switch.
    ASSERT_EQ(2u, TabSelects(log_, &args).size());
    EXPECT_EQ(0u, args[1].first);
    EXPECT_EQ(1, args[1].second);
}

TEST_F(TabLayoutWindow, RemovingTheCurrentPageRaisesNothing)
{
    tabs_->ShowPage(1);
    // Drops the notification of the switch above, so that anything found later comes from the
    // removal.
    log_.entries.clear();
    tabs_->RemoveChild(pages_[1]);
    EXPECT_TRUE(TabSelects(log_, nullptr).empty());
    EXPECT_EQ(0, tabs_->CurrentPage());
}

// Paints the current page and nothing of the hidden ones.
TEST_F(TabLayoutWindow, OnlyTheCurrentPageIsPainted)
{
    pages_[0]->ApplyAttribute(L"bkcolor", L"#FFFF0000");
    pages_[1]->ApplyAttribute(L"bkcolor", L"#FF00FF00");
    pages_[2]->ApplyAttribute(L"bkcolor", L"#FF0000FF");
    tabs_->ShowPage(1);
    host_.Repaint();
    EXPECT_TRUE(host_.PumpUntilIdle(kEventHangGuardMs));
    // The point is the middle of the 240 by 160 window, which the current page fills; its colour
    // tells which page was painted.
    EXPECT_EQ(0x00FF00u, host_.ScreenPixel(120, 80));
    tabs_->ShowPage(2);
    host_.Repaint();
    EXPECT_TRUE(host_.PumpUntilIdle(kEventHangGuardMs));
    EXPECT_EQ(0x0000FFu, host_.ScreenPixel(120, 80));
}

TEST_F(TabLayoutWindow, FloatingChildrenArePlacedAndAreNotPages)
{
    auto* badge = new CControlUI;
    badge->ApplyAttributeString(L"float=\"true\" pos=\"4,6,24,16\"");
    tabs_->AppendChild(badge);
    // Appended while a page is current: hidden like any later child.
    EXPECT_FALSE(badge->IsShown());
    // Shown by hand, since the layout does not show it; it then appears beside the current page
    // without replacing it.
    badge->SetShown(true);
    tabs_->SetBounds(RECT{100, 100, 220, 150}, false);
    // The position counts from the layout's top-left corner at (100, 100): 4,6,24,16 becomes {104,
    // 106, 124, 116}.
    EXPECT_EQ(104, badge->GetBounds().left);
    EXPECT_EQ(106, badge->GetBounds().top);
    EXPECT_EQ(124, badge->GetBounds().right);
    EXPECT_EQ(116, badge->GetBounds().bottom);
    EXPECT_EQ(0, tabs_->CurrentPage());
    EXPECT_EQ(100, pages_[0]->GetBounds().left);
}

// Tags match whatever their case, but a trailing space, an empty text, null or a tag of another
// control gives no control.
TEST(InputControls, TheCreatorKnowsItsThreeTags)
{
    struct Row {
        const wchar_t* tag;
        const wchar_t* type;
    };
    const Row rows[] = {
        {L"TabLayout", L"TabLayout"}, {L"tablayout", L"TabLayout"}, {L"Edit", L"Edit"},
        {L"EDIT", L"Edit"},           {L"RichEdit", L"RichEdit"},   {L"richedit", L"RichEdit"},
        {L"Label", nullptr},          {L"", nullptr},               {L"Edit ", nullptr},
        {nullptr, nullptr},
    };
    for (const Row& row : rows) {
        CControlUI* control = SkinUI::CreateInputControl(row.tag);
        if (row.type == nullptr) {
            EXPECT_EQ(nullptr, control);
            continue;
        }
        ASSERT_NE(nullptr, control);
        EXPECT_STREQ(row.type, control->GetTypeName());
        // The control has no parent to own it, so each row disposes of its own.
        control->Dispose();
    }
}

}  // namespace
