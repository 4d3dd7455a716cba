/*
 * Checks options and check boxes in a real window: exclusive selection within a named group, the
 * events raised, attribute parsing and the painted result. Groups are kept by the manager of each
 * window under their name, so the tests look there to see who is a member as options join, change
 * group, move or are disposed. Input is sent as mouse events, and the host's log shows which
 * controls reported and in what order. The painting tests draw into an offscreen bitmap and
 * compare single pixels or count those near a colour.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/control_host.h"
#include "ui/controls/option/check_box_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ControlHost;
using controls_testing::PaintInto;
using controls_testing::Send;
using SkinUI::CCheckBoxUI;
using SkinUI::COptionUI;
using testing_support::OffscreenDib;
namespace ui = SkinUI;

namespace {

using Raised = std::vector<std::wstring>;

// The host window is created anew for each test, so groups and log entries from one test cannot
// reach the next.
class OptionGroups : public ::testing::Test {
protected:
    // Options are 100 x 25 and stand 30 apart, so they do not overlap: index 1 covers y 40 to 65.
    // A group name set here is known before there is a window, so the membership has to be made
    // when the option is added.
    COptionUI* NewOption(const wchar_t* name, const wchar_t* attributes, int index)
    {
        // Attributes first, as the layout builder applies them before the
        // control joins the window.
        auto* option = new COptionUI;
        option->ApplyAttributeString(attributes);
        option->SetControlName(name);
        return host_.Add(option, RECT{10, 10 + 30 * index, 110, 35 + 30 * index});
    }
    // Press and release go to the same point, the middle of the option, so both fall inside it.
    // For index 0 that is (60, 22), as (10 + 35) / 2 is cut to 22.
    void Click(COptionUI* option)
    {
        const RECT r = option->GetBounds();
        const POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Send(option, ui::kUIEventButtonDown, p);
        Send(option, ui::kUIEventButtonUp, p);
    }

    ControlHost host_;
};

// The click is reported before the change of selection, and just the newly selected member
// reports. A listener that tracks the group has to treat "selectchanged:b" as the end of a's
// selection too.
TEST_F(OptionGroups, SelectingAMemberDeselectsTheOthersSilently)
{
    COptionUI* a = NewOption(L"a", L"group=\"speed\" selected=\"true\"", 0);
    COptionUI* b = NewOption(L"b", L"group=\"speed\"", 1);
    COptionUI* c = NewOption(L"c", L"group=\"speed\"", 2);
    EXPECT_TRUE(host_.log.entries.empty()) << "a layout's selected state raises nothing";
    ASSERT_NE(host_.manager().OptionGroupMembers(L"speed"), nullptr);
    EXPECT_EQ(host_.manager().OptionGroupMembers(L"speed")->GetSize(), 3);

    Click(b);
    EXPECT_EQ(host_.Raised(), (Raised{L"click:b", L"selectchanged:b"}));
    EXPECT_FALSE(a->IsChosen());
    EXPECT_TRUE(b->IsChosen());
    EXPECT_FALSE(c->IsChosen());
    // The selected bit in the button state is checked beside IsChosen, so the two cannot drift
    // apart unnoticed.
    EXPECT_EQ(a->GetButtonState() & ui::kButtonSelected, 0u);
    EXPECT_NE(b->GetButtonState() & ui::kButtonSelected, 0u);
}

// In a group a click cannot switch the selected member off. The click itself is still reported,
// but with no change there is no "selectchanged".
TEST_F(OptionGroups, ClickingTheSelectedMemberOnlyClicks)
{
    COptionUI* a = NewOption(L"a", L"group=\"speed\" selected=\"true\"", 0);
    NewOption(L"b", L"group=\"speed\"", 1);
    Click(a);
    EXPECT_EQ(host_.Raised(), (Raised{L"click:a"}));
    EXPECT_TRUE(a->IsChosen());
}

// Outside a group the first click selects and the second deselects, and both raise
// "selectchanged". The check box, which is given no group, follows the same rule, and after two
// clicks each control is back where it began.
TEST_F(OptionGroups, WithoutAGroupEveryClickToggles)
{
    COptionUI* option = NewOption(L"o", L"", 0);
    auto* check = new CCheckBoxUI;
    check->SetControlName(L"c");
    host_.Add(check, RECT{200, 10, 300, 35});
    Click(option);
    Click(option);
    Click(check);
    Click(check);
    EXPECT_EQ(host_.Raised(), (Raised{L"click:o", L"selectchanged:o", L"click:o", L"selectchanged:o", L"click:c",
                                      L"selectchanged:c", L"click:c", L"selectchanged:c"}));
    EXPECT_FALSE(option->IsChosen());
    EXPECT_FALSE(check->IsChecked());
}

// Code may deselect the chosen member, which a click cannot do, and the group is then left with
// none selected. The call asks for an event, yet none is raised in a group.
TEST_F(OptionGroups, DeselectingInAGroupRaisesNothing)
{
    COptionUI* a = NewOption(L"a", L"group=\"g\" selected=\"true\"", 0);
    a->SetChosen(false, true);
    EXPECT_FALSE(a->IsChosen());
    EXPECT_TRUE(host_.log.entries.empty());
}

TEST_F(OptionGroups, SilentSelectionRaisesNothing)
{
    COptionUI* a = NewOption(L"a", L"group=\"g\"", 0);
    COptionUI* b = NewOption(L"b", L"group=\"g\" selected=\"true\"", 1);
    // Passing false drops the event but not the exclusivity: b must still lose its selection.
    a->SetChosen(true, false);
    EXPECT_TRUE(host_.log.entries.empty());
    EXPECT_FALSE(b->IsChosen());
}

// Entering and pressing put the button in passing states before it is disabled. Comparing the
// whole state, not just one bit, shows that those are cleared and that the selection alone
// survives. A disabled option also refuses PerformAction.
TEST_F(OptionGroups, DisablingASelectedOptionKeepsItSelected)
{
    COptionUI* a = NewOption(L"a", L"selected=\"true\"", 0);
    Send(a, ui::kUIEventMouseEnter, POINT{50, 20});
    Send(a, ui::kUIEventButtonDown, POINT{50, 20});
    a->SetUsable(false);
    EXPECT_TRUE(a->IsChosen());
    EXPECT_EQ(a->GetButtonState(), static_cast<UINT>(ui::kButtonSelected));
    EXPECT_FALSE(a->PerformAction());
}

// The old membership has to end before or with the new one, and a group without members is no
// longer found by its name. A null name means leaving the group without joining another.
TEST_F(OptionGroups, ChangingTheGroupMovesTheMembership)
{
    COptionUI* a = NewOption(L"a", L"group=\"one\"", 0);
    a->SetGroupName(L"two");
    EXPECT_EQ(host_.manager().OptionGroupMembers(L"one"), nullptr) << "an emptied group is dropped";
    ASSERT_NE(host_.manager().OptionGroupMembers(L"two"), nullptr);
    a->SetGroupName(nullptr);
    EXPECT_EQ(host_.manager().OptionGroupMembers(L"two"), nullptr);
    EXPECT_TRUE(a->GetGroupName().IsEmptyText());
}

// Joining a group does not enforce the single selection, so two members can be selected at once.
// Code that walks a group must not stop at the first selected member it finds.
TEST_F(OptionGroups, AJoinedGroupIsNotTidiedUp)
{
    COptionUI* a = NewOption(L"a", L"group=\"one\" selected=\"true\"", 0);
    COptionUI* b = NewOption(L"b", L"group=\"two\" selected=\"true\"", 1);
    b->SetGroupName(L"one");
    EXPECT_TRUE(b->IsChosen());
    EXPECT_TRUE(a->IsChosen());
}

TEST_F(OptionGroups, ADisposedOptionLeavesItsGroup)
{
    COptionUI* a = NewOption(L"a", L"group=\"g\"", 0);
    COptionUI* b = NewOption(L"b", L"group=\"g\" selected=\"true\"", 1);
    // Taken out of the root's children first, since b is disposed by hand and the host must not be
    // left with a pointer to it. It was added second, hence the offset of 1.
    host_.root->children.erase(host_.root->children.begin() + 1);
    b->Dispose();
    ASSERT_NE(host_.manager().OptionGroupMembers(L"g"), nullptr);
    EXPECT_EQ(host_.manager().OptionGroupMembers(L"g")->GetSize(), 1);
    // Selecting a makes the group deselect its other members. If b were still listed, this call
    // would reach a disposed control.
    a->SetChosen(true, true);
    EXPECT_EQ(host_.Raised(), (Raised{L"selectchanged:a"}));
}

// An option moved into another window must leave the first window's group:
// otherwise that group keeps a pointer to it after it is gone.
TEST_F(OptionGroups, MovingToAnotherWindowLeavesTheOldGroup)
{
    COptionUI* a = NewOption(L"a", L"group=\"g\"", 0);
    COptionUI* b = NewOption(L"b", L"group=\"g\" selected=\"true\"", 1);
    ControlHost other;
    // Option a was added first, so it is the first child. It is unhooked here before the other
    // window takes it, otherwise both roots would list the same control.
    host_.root->children.erase(host_.root->children.begin());
    other.Add(a, RECT{10, 10, 110, 35});
    ASSERT_NE(host_.manager().OptionGroupMembers(L"g"), nullptr);
    EXPECT_EQ(host_.manager().OptionGroupMembers(L"g")->GetSize(), 1);
    ASSERT_NE(other.manager().OptionGroupMembers(L"g"), nullptr);
    EXPECT_EQ(other.manager().OptionGroupMembers(L"g")->ItemAt(0), a);
    // The second window lets go of a before a is disposed, so its teardown does not meet a control
    // that is gone.
    other.root->children.clear();
    a->Dispose();
    // Deselecting first is silent in a group and makes the next call a real change. That selection
    // then goes through the old group, where a must no longer appear, and logs one event for b.
    b->SetChosen(false, true);
    b->SetChosen(true, true);
    EXPECT_EQ(host_.Raised(), (Raised{L"selectchanged:b"}));
}

// The expected height is computed from the metrics of the font record under id -1, not written as
// a number, so the test holds whatever font the machine supplies. A height attribute replaces the
// calculation: 24 stays 24.
TEST_F(OptionGroups, HeightWithoutAFixedOneIsTheFontsPlusEight)
{
    COptionUI* a = NewOption(L"a", L"width=\"70\"", 0);
    const SIZE size = a->MeasureSize(SIZE{500, 500});
    EXPECT_EQ(size.cx, 70);
    EXPECT_EQ(size.cy, host_.manager().FontRecordById(-1)->metrics.tmHeight + 8);
    COptionUI* fixed = NewOption(L"f", L"width=\"70\" height=\"24\"", 1);
    EXPECT_EQ(fixed->MeasureSize(SIZE{500, 500}).cy, 24);
}

// One attribute and how to read it back. The reader returns long long so that flags, lengths and
// colours share a column: 0xFFFFFFFF stays 4294967295 instead of turning into -1.
struct AttributeCase {
    const wchar_t* name;
    const wchar_t* value;
    std::function<long long(COptionUI&)> read;
    long long expected;
};

TEST(OptionAttributes, ValidAndBrokenValues)
{
    // Broken values are not rejected but read as far as they go. "blue" gives 0xB, because b is a
    // hex digit and l ends the number. A flag is set by "true" and not by "1", and the # before a
    // colour may be left out.
    const AttributeCase cases[] = {
        {L"selected", L"true", [](COptionUI& o) { return o.IsChosen(); }, 1},
        {L"selected", L"1", [](COptionUI& o) { return o.IsChosen(); }, 0},
        {L"selectedbkcolor", L"#FF204060", [](COptionUI& o) { return o.GetSelectedBackColor(); }, 0xFF204060},
        {L"selectedbkcolor", L"blue", [](COptionUI& o) { return o.GetSelectedBackColor(); }, 0xB},
        {L"selectedtextcolor", L"FFFFFFFF", [](COptionUI& o) { return o.GetSelectedTextColor(); }, 0xFFFFFFFF},
        {L"group", L"", [](COptionUI& o) { return o.GetGroupName().Length(); }, 0},
        {L"group", L"speed", [](COptionUI& o) { return o.GetGroupName() == L"speed"; }, 1},
        {L"hottextcolor", L"#FF00FF00", [](COptionUI& o) { return o.GetHoverTextColor(); }, 0xFF00FF00},
    };
    for (const AttributeCase& c : cases) {
        // A new option per row keeps one case from colouring the next. It belongs to no window, so
        // attributes, the group name included, must work without a manager.
        testing_support::DisposeOnExit<COptionUI> option(new COptionUI);
        option->ApplyAttribute(c.name, c.value);
        EXPECT_EQ(c.read(*option.get()), c.expected)
            << std::wstring(c.name).c_str() << "=\"" << std::wstring(c.value).c_str() << "\"";
    }
}

// A control answers to its own type name and to those of its bases, but a plain option does not
// pass for a check box. The names are compared with case, so "checkbox" finds nothing.
TEST(OptionAttributes, Identity)
{
    testing_support::DisposeOnExit<COptionUI> option(new COptionUI);
    testing_support::DisposeOnExit<CCheckBoxUI> check(new CCheckBoxUI);
    EXPECT_STREQ(option->GetTypeName(), L"Option");
    EXPECT_STREQ(check->GetTypeName(), L"CheckBox");
    EXPECT_EQ(option->LookupInterface(L"Option"), option.get());
    EXPECT_EQ(option->LookupInterface(L"Button"), option.get());
    EXPECT_EQ(option->LookupInterface(L"CheckBox"), nullptr);
    EXPECT_EQ(check->LookupInterface(L"CheckBox"), check.get());
    EXPECT_EQ(check->LookupInterface(L"Option"), check.get());
    EXPECT_EQ(check->LookupInterface(L"checkbox"), nullptr);
}

class OptionPaint : public OptionGroups {
protected:
    // Each call paints on a new white bitmap, so nothing from an earlier state can be mistaken for
    // the current one. The bitmap is 200 x 200 and the option is drawn at its window position, so
    // it has to lie within that area.
    DWORD Centre(COptionUI* option)
    {
        OffscreenDib dib(200, 200, 0xFFFFFFFF);
        PaintInto(option, dib);
        const RECT r = option->GetBounds();
        return dib.Rgb((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

// Walks one option through its states in order, each building on the one before. Every look has a
// colour of its own, and the pushed image is a bright red, so a wrongly picked image shows up as a
// different pixel.
TEST_F(OptionPaint, SelectedLooksAndNeverPushed)
{
    COptionUI* a = NewOption(L"a",
                             L"normalimage=\"color='FF101010'\" hotimage=\"color='FF202020'\" "
                             L"pushedimage=\"color='FFFF0000'\" selectedimage=\"color='FF0000C0'\" "
                             L"selectedhotimage=\"color='FF0000F0'\" selecteddisabledimage=\"color='FF606080'\"",
                             0);
    const POINT p = {60, 22};
    EXPECT_EQ(Centre(a), 0x101010u);
    Send(a, ui::kUIEventMouseEnter, p);
    EXPECT_EQ(Centre(a), 0x202020u);
    Send(a, ui::kUIEventButtonDown, p);
    EXPECT_EQ(Centre(a), 0x202020u) << "an option never shows the pushed look";
    Send(a, ui::kUIEventButtonUp, p);
    ASSERT_TRUE(a->IsChosen());
    EXPECT_EQ(Centre(a), 0x0000F0u) << "selected and hot";
    Send(a, ui::kUIEventMouseLeave, POINT{300, 190});
    EXPECT_EQ(Centre(a), 0x0000C0u);
    a->SetUsable(false);
    EXPECT_EQ(Centre(a), 0x606080u);
}

// The selected colour has to cover the normal image. The fore image is 4 x 4 in the option's
// corner at (10, 10), so the pixel (11, 11) lies in it while (60, 22) shows the background alone.
TEST_F(OptionPaint, SelectedBackgroundColourWhenNoSelectedImage)
{
    COptionUI* a = NewOption(L"a", L"normalimage=\"color='FF101010'\" selectedbkcolor=\"#FF00A000\" "
                                   L"foreimage=\"color='FFFF00FF' dest='0,0,4,4'\"", 0);
    a->SetChosen(true, false);
    OffscreenDib dib(200, 200, 0xFFFFFFFF);
    PaintInto(a, dib);
    EXPECT_EQ(dib.Rgb(60, 22), 0x00A000u);
    EXPECT_EQ(dib.Rgb(11, 11), 0xFF00FFu) << "the option's fore image draws over the selected look";
}

TEST_F(OptionPaint, SelectedTextColourStandsInWhileSelected)
{
    COptionUI* a = NewOption(L"a", L"text=\"WWWWWW\" textcolor=\"#FF0000FF\" selectedtextcolor=\"#FFFF0000\"", 0);
    // Text edges are smoothed, so the count takes colours within a tolerance of 40 and the checks
    // ask for more than a few pixels, not an exact number. Each call paints again and so sees the
    // option's current state.
    const auto ink = [&](DWORD rgb) {
        OffscreenDib dib(200, 200, 0xFFFFFFFF);
        PaintInto(a, dib);
        return controls_testing::CountNear(dib, a->GetBounds(), rgb, 40);
    };
    EXPECT_GT(ink(0x0000FF), 5);
    a->SetChosen(true, false);
    EXPECT_GT(ink(0xFF0000), 5);
    // None of the normal colour may remain, which rules out text drawn twice in two colours.
    EXPECT_EQ(ink(0x0000FF), 0);
    EXPECT_EQ(a->GetEnabledTextColor(), 0xFF0000FFu) << "the stored colour is back after the paint";
}

}  // namespace
