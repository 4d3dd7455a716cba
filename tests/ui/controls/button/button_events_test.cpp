/*
 * Sends synthetic mouse, key, timer and menu events to one button in a ControlHost and checks two
 * outputs: the state bits and fade alpha kept by the button, and the notifications collected in
 * the host's log. The fixture builds the host and the button anew for each test, but the cases of
 * a table share them, so such loops clear the log before a case and rely on the previous one
 * having ended its press. The fade tests drive the timer event by hand for exact values, and one
 * test lets the real timer run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_host.h"
#include "ui/controls/button/button_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ControlHost;
using controls_testing::Send;
using SkinUI::CButtonUI;
namespace ui = SkinUI;

namespace {

// Chosen against the button's rectangle of 10,10 to 110,40: kInside lies within it, and kOutside
// is past both its right and its bottom edge.
constexpr POINT kInside = {50, 20};
constexpr POINT kOutside = {300, 150};

class ButtonEvents : public ::testing::Test {
protected:
    ButtonEvents()
    {
        button_ = host_.Add(new CButtonUI, RECT{10, 10, 110, 40});
        // The name ends up behind the colon in the strings of host_.Raised(), as in "menu:ok".
        button_->SetControlName(L"ok");
    }

    // Counts only "click" entries logged since the last clear, so other notifications raised by
    // the same events do not disturb the tables.
    int Clicks() const
    {
        int clicks = 0;
        for (const auto& entry : host_.log.entries) {
            clicks += entry.type == L"click" ? 1 : 0;
        }
        return clicks;
    }

    ControlHost host_;
    CButtonUI* button_ = nullptr;
};

struct Step {
    int type;
    POINT point;
};

TEST_F(ButtonEvents, PressDragAndRelease)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", {{ui::kUIEventButtonDown, kInside}, {ui::kUIEventButtonUp, kInside}}, 1},
        {"drag out and release outside",
         {{ui::kUIEventButtonDown, kInside}, {ui::kUIEventMouseMove, kOutside}, {ui::kUIEventButtonUp, kOutside}},
         0},
        {"drag out and back in",
         {{ui::kUIEventButtonDown, kInside},
          {ui::kUIEventMouseMove, kOutside},
          {ui::kUIEventMouseMove, kInside},
          {ui::kUIEventButtonUp, kInside}},
         1},
        {"press outside, release inside", {{ui::kUIEventButtonDown, kOutside}, {ui::kUIEventButtonUp, kInside}}, 0},
        {"release without press", {{ui::kUIEventButtonUp, kInside}}, 0},
        {"double click counts its release", {{ui::kUIEventDoubleClick, kInside}, {ui::kUIEventButtonUp, kInside}}, 1},
    };
    for (const Case& c : cases) {
        // Only the log is reset between cases; the button is the same one throughout. The state
        // check at the end of the loop therefore also guards the next case, which must not start
        // with a press still held.
        host_.log.entries.clear();
        for (const Step& step : c.steps) {
            Send(button_, step.type, step.point);
        }
        EXPECT_EQ(Clicks(), c.clicks) << c.what;
        EXPECT_EQ(button_->GetButtonState() & (ui::kButtonPushed | ui::kButtonCaptured), 0u) << c.what;
    }
}

TEST_F(ButtonEvents, PushedFollowsTheMouseWhileCaptured)
{
    Send(button_, ui::kUIEventButtonDown, kInside);
    // The mask leaves out the other state bits, so the comparison does not depend on whether the
    // button also counts as hot.
    EXPECT_EQ(button_->GetButtonState() & (ui::kButtonPushed | ui::kButtonCaptured),
              static_cast<UINT>(ui::kButtonPushed | ui::kButtonCaptured));
    Send(button_, ui::kUIEventMouseMove, kOutside);
    EXPECT_EQ(button_->GetButtonState() & ui::kButtonPushed, 0u);
    // No second press is sent: pushed can come back only because the capture from the first press
    // outlived the drag outside.
    Send(button_, ui::kUIEventMouseMove, kInside);
    EXPECT_NE(button_->GetButtonState() & ui::kButtonPushed, 0u);
}

TEST_F(ButtonEvents, DoubleClickRaisesItsOwnNotification)
{
    Send(button_, ui::kUIEventDoubleClick, kInside);
    // The type is compared letter for letter. The list has one element, so a click beside it would
    // fail the test; the click belongs to the release that follows.
    ASSERT_EQ(host_.Raised(), (std::vector<std::wstring>{L"doubblebuttonclick:ok"}));
}

TEST_F(ButtonEvents, DisabledButtonIgnoresPressAndEnterButStillReportsRightButton)
{
    button_->SetUsable(false);
    Send(button_, ui::kUIEventMouseEnter, kInside);
    Send(button_, ui::kUIEventButtonDown, kInside);
    Send(button_, ui::kUIEventButtonUp, kInside);
    EXPECT_EQ(button_->GetButtonState() & (ui::kButtonHot | ui::kButtonPushed), 0u);
    Send(button_, ui::kUIEventRightButtonDown, kInside);
    // A single entry also shows that the press and release sent before it raised nothing.
    EXPECT_EQ(host_.Raised(), (std::vector<std::wstring>{L"rightbuttondown:ok"}));
}

TEST_F(ButtonEvents, DisablingClearsEveryStateBit)
{
    Send(button_, ui::kUIEventMouseEnter, kInside);
    Send(button_, ui::kUIEventButtonDown, kInside);
    // Makes sure there are bits to clear, since a button that never left its initial state would
    // pass the final check as well.
    ASSERT_NE(button_->GetButtonState(), 0u);
    button_->SetUsable(false);
    EXPECT_EQ(button_->GetButtonState(), 0u);
}

TEST_F(ButtonEvents, SpaceAndEnterActivateAKeyboardButton)
{
    struct Case {
        bool keyboard;
        WPARAM key;
        int clicks;
    };
    const Case cases[] = {
        {true, VK_SPACE, 1}, {true, VK_RETURN, 1}, {true, 'A', 0}, {true, VK_ESCAPE, 0},
        {false, VK_SPACE, 0}, {false, VK_RETURN, 0},
    };
    for (const Case& c : cases) {
        host_.log.entries.clear();
        // Set for each case because the button is shared, and the last two rows need the flag off
        // again.
        button_->SetAcceptsKeyboard(c.keyboard);
        // The key travels as the event's wParam, and the key-down alone is enough for the click;
        // no key-up follows.
        Send(button_, ui::kUIEventKeyDown, kInside, c.key);
        EXPECT_EQ(Clicks(), c.clicks) << "key " << c.key << " keyboard " << c.keyboard;
    }
}

TEST_F(ButtonEvents, HiddenButtonDoesNotClick)
{
    button_->SetShown(false);
    EXPECT_FALSE(button_->PerformAction());
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(ButtonEvents, MouseEventsGoToTheParentWhenTheButtonTakesNoMouse)
{
    button_->SetAcceptsMouse(false);
    // Emptied so that the comparison below sees just the two events sent here, in their order.
    host_.root->handledEvents.clear();
    Send(button_, ui::kUIEventButtonDown, kInside);
    Send(button_, ui::kUIEventButtonUp, kInside);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(host_.root->handledEvents, (std::vector<int>{ui::kUIEventButtonDown, ui::kUIEventButtonUp}));
}

TEST_F(ButtonEvents, MenuOnlyWhenEnabledAndAsked)
{
    Send(button_, ui::kUIEventContextMenu, kInside);
    EXPECT_TRUE(host_.log.entries.empty());
    button_->SetMenuEnabled(true);
    // The 7 is an arbitrary mark: it must come out again as the wParam of the notification,
    // checked below.
    Send(button_, ui::kUIEventContextMenu, kInside, 7);
    ASSERT_EQ(host_.Raised(), (std::vector<std::wstring>{L"menu:ok"}));
    EXPECT_EQ(host_.log.entries[0].wParam, 7u);
}

TEST_F(ButtonEvents, LeaveWhileStillInsideKeepsHot)
{
    Send(button_, ui::kUIEventMouseEnter, kInside);
    // The point decides, not the event: a leave whose point is still within the button does not
    // end the hot state.
    Send(button_, ui::kUIEventMouseLeave, kInside);
    EXPECT_NE(button_->GetButtonState() & ui::kButtonHot, 0u);
    Send(button_, ui::kUIEventMouseLeave, kOutside);
    EXPECT_EQ(button_->GetButtonState() & ui::kButtonHot, 0u);
}

// A fade step of 51 crosses from the normal to the hot image in five ticks
// and back in five, the timer stopping at each end.
TEST_F(ButtonEvents, FadeTicksAndTimer)
{
    // Alpha starts at 255, which is 5 * 51, so the fade lands exactly on 0 and then on 255 again.
    button_->ApplyAttribute(L"fadedelta", L"51");
    Send(button_, ui::kUIEventMouseEnter, kInside);
    std::vector<int> alphas;
    for (int tick = 0; tick < 5; ++tick) {
        Send(button_, ui::kUIEventTimer, kInside, CButtonUI::kFadeTimerId);
        alphas.push_back(button_->GetFadeAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{204, 153, 102, 51, 0}));
    // StopTimer serves as a probe: false means there was no such timer left to stop. It would end
    // a running timer, so it may stand only after the ticks.
    EXPECT_FALSE(host_.manager().StopTimer(button_, CButtonUI::kFadeTimerId)) << "stopped at the end";

    Send(button_, ui::kUIEventMouseLeave, kOutside);
    alphas.clear();
    for (int tick = 0; tick < 5; ++tick) {
        Send(button_, ui::kUIEventTimer, kOutside, CButtonUI::kFadeTimerId);
        alphas.push_back(button_->GetFadeAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{51, 102, 153, 204, 255}));
    EXPECT_FALSE(host_.manager().StopTimer(button_, CButtonUI::kFadeTimerId));
}

TEST_F(ButtonEvents, QuickReentryReversesTheFadeFromWhereItIs)
{
    button_->ApplyAttribute(L"fadedelta", L"51");
    Send(button_, ui::kUIEventMouseEnter, kInside);
    Send(button_, ui::kUIEventTimer, kInside, CButtonUI::kFadeTimerId);
    Send(button_, ui::kUIEventTimer, kInside, CButtonUI::kFadeTimerId);
    ASSERT_EQ(button_->GetFadeAlpha(), 153);
    // Two ticks have brought alpha to 255 - 2 * 51 = 153. Leaving turns the direction round
    // without resetting it, so the next tick gives 153 + 51 = 204.
    Send(button_, ui::kUIEventMouseLeave, kOutside);
    Send(button_, ui::kUIEventTimer, kOutside, CButtonUI::kFadeTimerId);
    EXPECT_EQ(button_->GetFadeAlpha(), 204);
}

TEST_F(ButtonEvents, NoFadeStepStartsNoTimer)
{
    // No fadedelta is set, so the step is its default 0: entering neither starts a timer nor moves
    // alpha.
    Send(button_, ui::kUIEventMouseEnter, kInside);
    EXPECT_FALSE(host_.manager().StopTimer(button_, CButtonUI::kFadeTimerId));
    EXPECT_EQ(button_->GetFadeAlpha(), 255);
}

TEST_F(ButtonEvents, RealTimerRunsTheFadeToTheEnd)
{
    button_->ApplyAttribute(L"fadedelta", L"51");
    Send(button_, ui::kUIEventMouseEnter, kInside);
    // Here the ticks come from the message loop. The limit turns a timer that does not fire into a
    // failed test and not an endless wait.
    EXPECT_TRUE(host_.window.PumpUntil([this] { return button_->GetFadeAlpha() == 0; }, 3000));
    EXPECT_FALSE(host_.manager().StopTimer(button_, CButtonUI::kFadeTimerId));
}

TEST_F(ButtonEvents, OtherTimersGoToTheLabel)
{
    // An id other than the fade's is not consumed by the fade and comes out as an ordinary timer
    // notification.
    Send(button_, ui::kUIEventTimer, kInside, 5);
    ASSERT_EQ(host_.Raised(), (std::vector<std::wstring>{L"timer:ok"}));
}

}  // namespace
