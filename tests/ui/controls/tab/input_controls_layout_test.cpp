/*
 * Checks that the input controls are registered once and come out of a markup layout with their
 * attributes applied. The second test builds a tree, attaches it to a real window and lets it
 * settle before it looks controls up by name, then switches the tab page at run time and examines
 * the notification.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/edit_window_fixture.h"
#include "support/hang_guard.h"
#include "ui/controls/edit/edit_ui.h"
#include "ui/controls/input_controls.h"
#include "ui/controls/richedit/rich_edit_ui.h"
#include "ui/controls/standard_controls.h"
#include "ui/controls/tab/tab_layout_ui.h"
#include "ui/core/builder/layout_builder.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"

using SkinUI::CControlUI;
using SkinUI::CUIManager;

namespace {

// Registration must be repeatable, because each test calls it for itself and the creator list is
// shared by the whole process. A second entry for the same function would make the count 2.
TEST(InputControlsRegistration, OneCreatorHoweverOftenRegistered)
{
    SkinUI::RegisterStandardControls();
    SkinUI::RegisterStandardControls();
    const auto& creators = CUIManager::ControlCreators();
    EXPECT_EQ(1, std::count(creators.begin(), creators.end(), &SkinUI::CreateInputControl));
}

// The three tags as a layout writes them, through the layout builder.
TEST(InputControlsRegistration, TheLayoutBuilderMakesThemByTag)
{
    SkinUI::RegisterStandardControls();
    testing_support::TestHostWindow host(320, 240);
    SkinUI::CLayoutBuilder builder;
    CControlUI* root = builder.Create(
        SkinUI::CUIStringOrId(
            L"<VerticalLayout name=\"root\">"
            L"<tablayout name=\"maintab\" selectedid=\"0\">"
            L"<VerticalLayout name=\"p0\"><Edit name=\"pathedit\" height=\"36\" tiptext=\"路径\" maxchar=\"8\"/></VerticalLayout>"
            L"<VerticalLayout name=\"p1\"><RichEdit name=\"protocoledit\" multiline=\"true\" vscrollbar=\"true\" "
            L"autovscroll=\"true\" rich=\"true\" readonly=\"true\" textpadding=\"14,4,2,4\" text=\"协议 agreement\"/>"
            L"</VerticalLayout>"
            L"<VerticalLayout name=\"p2\"/>"
            L"</tablayout></VerticalLayout>"),
        nullptr, nullptr, &host.manager());
    ASSERT_NE(nullptr, root);
    ASSERT_TRUE(host.manager().AttachRoot(root));
    // The first layout and paint, with the messages they queue, must be over before the states
    // below are read.
    host.Repaint();
    EXPECT_TRUE(host.PumpUntilIdle(testing_support::kEventHangGuardMs));

    auto* tabs = static_cast<SkinUI::CTabLayoutUI*>(host.manager().ControlByName(L"maintab"));
    ASSERT_NE(nullptr, tabs);
    ASSERT_NE(nullptr, tabs->LookupInterface(L"TabLayout"));
    EXPECT_EQ(3, tabs->GetChildCount());
    EXPECT_EQ(0, tabs->CurrentPage());
    // Page 0 comes from the selectedid in the markup; the two later pages must have been hidden as
    // they joined.
    EXPECT_TRUE(host.manager().ControlByName(L"p0")->IsShown());
    EXPECT_FALSE(host.manager().ControlByName(L"p1")->IsShown());
    EXPECT_FALSE(host.manager().ControlByName(L"p2")->IsShown());

    CControlUI* edit = host.manager().ControlByName(L"pathedit");
    ASSERT_NE(nullptr, edit);
    ASSERT_NE(nullptr, edit->LookupInterface(L"Edit"));
    // The markup sets maxchar to 8, which must arrive as a number, while the tip keeps its
    // non-ASCII text unchanged.
    EXPECT_EQ(8, static_cast<SkinUI::CEditUI*>(edit)->GetMaxChar());
    EXPECT_TRUE(static_cast<SkinUI::CEditUI*>(edit)->GetEmptyTipText() == L"路径");

    CControlUI* rich = host.manager().ControlByName(L"protocoledit");
    ASSERT_NE(nullptr, rich);
    auto* richEdit = static_cast<SkinUI::CRichEditUI*>(rich->LookupInterface(L"RichEdit"));
    ASSERT_NE(nullptr, richEdit);
    EXPECT_TRUE(richEdit->HasTextServices());
    EXPECT_TRUE(richEdit->IsReadOnly());
    EXPECT_TRUE(richEdit->GetDisplayText() == L"协议 agreement");
    EXPECT_NE(nullptr, rich->LookupInterface(SkinUI::kUITabKeyOwner));

    // "selectedid" applied once the tree has its window.
    testing_support::NotificationLog log;
    // The log joins only now, so whatever the markup's own selectedid raised during the build
    // cannot add to the count.
    host.manager().AddNotifier(&log);
    tabs->ApplyAttribute(L"selectedid", L"2");
    std::vector<testing_support::NotificationLog::Entry> selects;
    // Other notifications may be logged by the switch as well, so only the tabselect entries are
    // kept and counted.
    for (const auto& entry : log.entries) {
        if (entry.type == L"tabselect") {
            selects.push_back(entry);
        }
    }
    ASSERT_EQ(1u, selects.size());
    EXPECT_EQ(tabs, selects[0].sender);
    // wParam carries the new page and lParam the one left: going from 0 to 2 gives (2, 0).
    EXPECT_EQ(2u, selects[0].wParam);
    EXPECT_EQ(0, static_cast<int>(selects[0].lParam));
    EXPECT_TRUE(host.manager().ControlByName(L"p2")->IsShown());
    // The log is a local that dies before the host, so the manager must let go of it first.
    host.manager().RemoveNotifier(&log);
}

}  // namespace
