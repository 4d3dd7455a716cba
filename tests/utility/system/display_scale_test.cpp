/*
 * Checks the scale rule against a fixed table, then checks the calls that query the real desktop.
 * The latter are compared with the rule or with each other, so they do not depend on a particular
 * screen.
 */
#include "utility/system/display_scale.h"

#include <gtest/gtest.h>

namespace {

using utility::usystem::dpiScaleFor;

struct ScaleCase {
    int screenHeight;
    UINT dpi;
    float expected;
};

// The rows sit on both sides of each limit: 1079 and 1080 lines, 96 and 97 dpi, 1439 and 1440
// lines. A scale of 2.0 needs at least 1440 lines and more than 144 dpi.
TEST(DpiScaleForTest, OnlyOneOneAndAHalfAndTwoOccur)
{
    const ScaleCase cases[] = {
        {1080, 96, 1.0f},   // full HD at 100 %
        {1080, 120, 1.5f},  // 125 % rounds up to 1.5
        {1080, 144, 1.5f},  // exactly 150 %
        {1080, 145, 1.5f},  // above 150 % but the screen is too low for 2.0
        {1080, 192, 1.5f},
        {1439, 192, 1.5f},
        {1440, 192, 2.0f},  // 2560x1440 at 200 %
        {1440, 144, 1.5f},
        {2160, 288, 2.0f},  // never above 2.0
        {1440, 97, 1.5f},   // anything above 100 %
        {1440, 96, 1.0f},
        {1440, 72, 1.0f},   // below 100 % stays 1.0
        {1080, 0, 1.0f},    // dpi unknown
        {1079, 192, 1.0f},  // lower than 1080 lines: never scaled
        {768, 288, 1.0f},
        {0, 192, 1.0f},
    };
    for (const ScaleCase& row : cases) {
        SCOPED_TRACE(testing::Message() << row.screenHeight << " lines at " << row.dpi << " dpi");
        // Exact comparison works here, since 1.0, 1.5 and 2.0 have exact float values.
        EXPECT_EQ(dpiScaleFor(row.screenHeight, row.dpi), row.expected);
    }
}

TEST(MonitorDpiTest, WritesBothValuesOrNeither)
{
    // A marker no real screen should report, so a changed value shows that the call wrote to it.
    constexpr UINT kUntouched = 12345;
    UINT dpiX = kUntouched;
    UINT dpiY = kUntouched;
    utility::usystem::getMonitorDpi(::GetDesktopWindow(), dpiX, dpiY);
    const bool written = dpiX != kUntouched;
    EXPECT_EQ(dpiY != kUntouched, written);
    if (written) {
        EXPECT_GT(dpiX, 0u);
        EXPECT_GT(dpiY, 0u);
    }
}

TEST(DpiScaleTest, DesktopScaleFollowsTheRuleForThisScreen)
{
    // Starting from 0 means that a lookup which writes nothing leaves the rule's "dpi unknown"
    // input in place.
    UINT dpiX = 0;
    UINT dpiY = 0;
    utility::usystem::getMonitorDpi(::GetDesktopWindow(), dpiX, dpiY);
    EXPECT_EQ(utility::usystem::getDpiScale(::GetDesktopWindow()),
              dpiScaleFor(::GetSystemMetrics(SM_CYSCREEN), dpiX));
}

}  // namespace
