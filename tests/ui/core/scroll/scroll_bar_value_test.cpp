/*
 * Tests how a requested scroll value becomes the stored one, and when that is reported to the
 * window. A table covers clamping and snapping on a bar without a window, and two tests cover the
 * settings and their attributes. The notification fixture attaches a bar to a host window and logs
 * what arrives. Since notifications come asynchronously, its tests have to pump messages before
 * they look at the log.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/hang_guard.h"
#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CScrollBarUI;
using testing_support::DisposeOnExit;
using testing_support::NotificationLog;
using testing_support::TestHostWindow;

namespace {

// The start value is set before the snap unit, so it is not snapped itself and the result shows
// the effect of the request alone.
struct ValueCase {
    const char* name;
    int range;
    int snapUnit;
    int start;
    int requested;
    int expected;
};

std::ostream& operator<<(std::ostream& out, const ValueCase& c) { return out << c.name; }

class ScrollBarValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ScrollBarValue, IsClampedAndSnapped)
{
    const ValueCase& c = GetParam();
    DisposeOnExit<CScrollBarUI> bar(new CScrollBarUI);
    bar->SetValueRange(c.range);
    bar->SetScrollValue(c.start, false);
    bar->SetSnapUnit(c.snapUnit);
    bar->SetScrollValue(c.requested, false);
    EXPECT_EQ(c.expected, bar->GetScrollValue());
}

// The remainder is compared with half the unit in whole numbers: for unit 5 that half is 2, so 7
// with remainder 2 goes up to 10 although 5 is nearer. For unit 4 the exact middle, 6, goes up as
// well. Clamping has to follow snapping: 95 snaps to 100, which lies beyond the range of 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBarValue,
    ::testing::Values(ValueCase{"NegativeBecomesZero", 100, 1, 30, -5, 0},
                      ValueCase{"AboveTheRangeBecomesTheRange", 100, 1, 0, 150, 100},
                      ValueCase{"SixSnapsDownToFive", 100, 5, 0, 6, 5},
                      ValueCase{"SevenSnapsUpToTen", 100, 5, 0, 7, 10},
                      ValueCase{"FiveSnapsDownToFour", 100, 4, 0, 5, 4},
                      ValueCase{"SixSnapsUpToEight", 100, 4, 0, 6, 8},
                      ValueCase{"EightyFiveSnapsToEighty", 90, 20, 0, 85, 80},
                      ValueCase{"NinetyFiveSnapsToOneHundredThenTheRange", 90, 20, 0, 95, 90},
                      ValueCase{"UnitOneDoesNotSnap", 100, 1, 0, 37, 37}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(ScrollBarSettings, LineStepIsTheSnapUnitAboveOneElseTheLineSize)
{
    DisposeOnExit<CScrollBarUI> bar(new CScrollBarUI);
    bar->SetLineSize(12);
    EXPECT_EQ(12, bar->GetLineStep());
    bar->SetSnapUnit(1);
    EXPECT_EQ(12, bar->GetLineStep());
    bar->SetSnapUnit(30);
    EXPECT_EQ(30, bar->GetLineStep());
    bar->SetSnapUnit(-3);  // ignored
    bar->SetLineSize(-1);  // ignored
    EXPECT_EQ(30, bar->GetSnapUnit());
    // The line size is read directly here, because GetLineStep would report the snap unit of 30
    // and hide a changed line size.
    EXPECT_EQ(12, bar->GetLineSize());
}

TEST(ScrollBarSettings, AttributesSetOrientationValuesButtonsAndColours)
{
    DisposeOnExit<CScrollBarUI> bar(new CScrollBarUI);
    // The order of the attributes matters. The range precedes the value, which the default range
    // would cut to 100, and scrollunit follows it, because a unit of 7 already in force would snap
    // 120 to 119.
    bar->ApplyAttributeString(L"hor=\"true\" range=\"300\" value=\"120\" linesize=\"6\" showbutton1=\"true\" "
                              L"showbutton2=\"yes\" scrollunit=\"7\" height=\"10\"");
    EXPECT_TRUE(bar->IsHorizontal());
    EXPECT_EQ(300, bar->GetValueRange());
    EXPECT_EQ(120, bar->GetScrollValue());
    EXPECT_EQ(6, bar->GetLineSize());
    EXPECT_EQ(7, bar->GetSnapUnit());
    EXPECT_TRUE(bar->IsFirstButtonShown());
    EXPECT_FALSE(bar->IsSecondButtonShown());  // only "true" is true
    EXPECT_EQ(10, bar->GetFixedCy());
    // The comparison respects case, so "TRUE" counts as false and turns the bar back to vertical.
    bar->ApplyAttribute(L"hor", L"TRUE");
    EXPECT_FALSE(bar->IsHorizontal());
}

// A bar in a window raises "scroll" (asynchronously) for each value change.
class ScrollBarNotification : public ::testing::Test {
protected:
    ScrollBarNotification()
    {
        bar_.control = new CScrollBarUI;
        bar_->AttachManager(&host_.manager(), nullptr, false);
        host_.manager().AddNotifier(&log_);
    }
    // The manager holds a pointer to the log, and the log is destroyed before the host window, so
    // it has to be taken off the list first.
    ~ScrollBarNotification() override { host_.manager().RemoveNotifier(&log_); }

    // Gives notifications that should not come the time to come anyway.
    void Settle() { host_.PumpFor(60); }
    // Waits until this many notifications have arrived.
    bool AwaitNotifications(size_t count)
    {
        // Returns false if the time limit passes first. More notifications than asked for also end
        // the wait, so the tests check the exact number afterwards.
        return host_.PumpUntil([&] { return log_.entries.size() >= count; }, testing_support::kEventHangGuardMs);
    }

    TestHostWindow host_{100, 100, false};
    NotificationLog log_;
    DisposeOnExit<CScrollBarUI> bar_{nullptr};
};

TEST_F(ScrollBarNotification, ChangeReportsNewAndPreviousValue)
{
    bar_->SetScrollValue(40, true);
    bar_->SetScrollValue(55, true);
    EXPECT_TRUE(AwaitNotifications(2));
    ASSERT_EQ(2u, log_.entries.size());
    EXPECT_EQ(L"scroll", log_.entries[0].type);
    EXPECT_EQ(bar_.get(), log_.entries[0].sender);
    // wParam carries the new value and lParam the one before it. Both changes were made before any
    // pumping, so the first entry must still say 40 and not the current 55.
    EXPECT_EQ(40u, log_.entries[0].wParam);
    EXPECT_EQ(0, log_.entries[0].lParam);
    EXPECT_EQ(55u, log_.entries[1].wParam);
    EXPECT_EQ(40, log_.entries[1].lParam);
}

TEST_F(ScrollBarNotification, NothingWithoutNotifyOrWhenTheValueStays)
{
    // The first call changes the value silently; the second asks for a notification but changes
    // nothing.
    bar_->SetScrollValue(30, false);
    bar_->SetScrollValue(30, true);
    Settle();
    EXPECT_TRUE(log_.entries.empty());
}

// A request clamped or snapped back onto the current value is no change.
TEST_F(ScrollBarNotification, NothingWhenClampingOrSnappingLandsOnTheCurrentValue)
{
    bar_->SetValueRange(90);
    bar_->SetScrollValue(90, false);
    // 120 is clamped to the current 90. Further down, 85 snaps to the current 80 and -4 is clamped
    // to the current 0. The silent calls in between only set up these starting values.
    bar_->SetScrollValue(120, true);
    bar_->SetSnapUnit(20);
    bar_->SetScrollValue(80, false);
    bar_->SetScrollValue(85, true);
    bar_->SetScrollValue(0, false);
    bar_->SetScrollValue(-4, true);
    Settle();
    EXPECT_TRUE(log_.entries.empty()) << log_.entries.size() << " notifications";
    EXPECT_EQ(0, bar_->GetScrollValue());
}

TEST_F(ScrollBarNotification, ValueAttributeNotifies)
{
    bar_->ApplyAttribute(L"value", L"12");
    EXPECT_TRUE(AwaitNotifications(1));
    ASSERT_EQ(1u, log_.entries.size());
    EXPECT_EQ(12u, log_.entries[0].wParam);
}

}  // namespace
