/*
 * Checks the calculations behind the progress display without opening a window: the size label,
 * the bar's value, the percent of a progress message and the steps of the install animation. Sizes
 * and percents are compared against tables of rows that sit on the edges where a unit, a rounding
 * or a limit changes. The animation function gets its current value passed in, so its tests hand
 * the next value of one step to the following call, as a timer's handler would between ticks.
 */
#include "downloader/app/main/progress/download_progress_text.h"
#include "downloader/app/main/progress/install_animation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::wstring kGrey = L"<c b8b8ba> / ";

// The received amount alone picks its unit: bytes below 1024, kilobytes below 1048576, megabytes
// from there on. The unit is chosen before rounding, so 1048575 bytes show as 1024KB and not as
// 1M. The total is always in megabytes.
TEST(DownloadSizeLabel, ReceivedInBytesKilobytesOrMegabytesOverTotalInMegabytes)
{
    const int total300M = 300 * 1048576;
    struct Row {
        std::int64_t received;
        std::int64_t total;
        std::wstring expected;
    };
    const std::vector<Row> rows = {
        {1, total300M, L"1B" + kGrey + L"300M</c>"},
        {512, total300M, L"512B" + kGrey + L"300M</c>"},
        {1023, total300M, L"1023B" + kGrey + L"300M</c>"},
        {1024, total300M, L"1KB" + kGrey + L"300M</c>"},
        {1536, total300M, L"2KB" + kGrey + L"300M</c>"},
        {1048575, total300M, L"1024KB" + kGrey + L"300M</c>"},
        {1048576, total300M, L"1M" + kGrey + L"300M</c>"},
        {157286400, total300M, L"150M" + kGrey + L"300M</c>"},
        {total300M, total300M, L"300M" + kGrey + L"300M</c>"},
        // A total below half a MiB rounds to 0; 1.6 MiB rounds up.
        {100, 400000, L"100B" + kGrey + L"0M</c>"},
        {100, 1677722, L"100B" + kGrey + L"2M</c>"},
        // Packages beyond the int range.
        {5368709120LL, 6442450944LL, L"5120M" + kGrey + L"6144M</c>"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(progress::downloadSizeLabel(row.received, row.total), row.expected) << row.received;
    }
}

// The limits hold for odd input too: -1 gives 3 and 250 gives 100.
TEST(DownloadBarValue, NeverBelowThreeNorAboveHundred)
{
    const std::vector<std::pair<int, int>> rows = {{-1, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3},
                                                   {4, 4}, {57, 57}, {100, 100}, {250, 100}};
    for (const auto& [percent, expected] : rows) {
        EXPECT_EQ(progress::downloadBarValue(percent), expected) << percent;
    }
}

TEST(MessagePercent, TruncatesAndStaysWithinTheBar)
{
    struct Row {
        WPARAM received;
        LPARAM total;
        int expected;
    };
    // 199 of 200 is 99.5 and gives 99, so 100 appears only when everything has come. A total of
    // zero or less gives 0 instead of a division. In the last row, received times 100 no longer
    // fits in 32 bits.
    const std::vector<Row> rows = {
        {0, 100, 0},   {1, 100, 1},     {199, 200, 99}, {200, 200, 100}, {1, 3, 33},
        {2, 3, 66},    {500, 100, 100}, {5, 0, 0},      {5, -7, 0},
        {static_cast<WPARAM>(UINT_MAX), static_cast<LPARAM>(UINT_MAX), 100},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(progress::messagePercent(row.received, row.total), row.expected)
            << row.received << " / " << row.total;
    }
}

// A negative total counts as missing, just like a zero.
TEST(MessageHasSizes, BothSizesMustBeGiven)
{
    EXPECT_TRUE(progress::messageHasSizes(1, 1));
    EXPECT_FALSE(progress::messageHasSizes(0, 100));
    EXPECT_FALSE(progress::messageHasSizes(100, 0));
    EXPECT_FALSE(progress::messageHasSizes(100, -1));
}

// Plays the timer's part: it records what each tick shows and keeps the next value for the
// following tick. The first tick therefore shows the start value itself, and a fast run goes on
// with 8.
std::vector<int> shownValues(bool fast, int ticks)
{
    std::vector<int> shown;
    int percent = progress::kInstallAnimationStart;
    for (int i = 0; i < ticks; ++i) {
        const progress::InstallAnimationStep step = progress::installAnimationStep(percent, fast);
        shown.push_back(step.shown);
        percent = step.next;
    }
    return shown;
}

// 88, at the 18th tick, is still below 90 and so takes a last step of five to 93; from there it
// takes six single steps to 99.
TEST(InstallAnimation, FastStepsByFiveBelowNinetyThenByOneUpToNinetyNine)
{
    const std::vector<int> shown = shownValues(true, 40);
    const std::vector<int> expectedStart = {3,  8,  13, 18, 23, 28, 33, 38, 43, 48, 53, 58, 63,
                                            68, 73, 78, 83, 88, 93, 94, 95, 96, 97, 98, 99};
    // The copy below would read past the end if fewer ticks had been recorded.
    ASSERT_GE(shown.size(), expectedStart.size());
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + expectedStart.size()), expectedStart);
    // The 25th tick shows 99, and every later one too.
    for (size_t tick = 24; tick < shown.size(); ++tick) {
        EXPECT_EQ(shown[tick], 99) << "tick " << tick + 1;
    }
}

// 99 is first shown at the 97th tick, so 120 ticks also cover the part where it stays.
TEST(InstallAnimation, SlowStepsByOneFromThreeToNinetyNineAndStays)
{
    const std::vector<int> shown = shownValues(false, 120);
    for (size_t tick = 0; tick < shown.size(); ++tick) {
        EXPECT_EQ(shown[tick], std::min<int>(3 + static_cast<int>(tick), 99)) << "tick " << tick + 1;
    }
}

TEST(InstallAnimation, KeptValueDoesNotGrowPastTheCeiling)
{
    // Begins at the ceiling, with 99 as the value to pass in.
    progress::InstallAnimationStep step{0, 99};
    for (int i = 0; i < 1000; ++i) {
        step = progress::installAnimationStep(step.next, true);
    }
    EXPECT_EQ(step.shown, 99);
    // The kept value rests one above the value shown, so any number of further ticks leaves it at
    // 100.
    EXPECT_EQ(step.next, 100);
    // A value kept from elsewhere beyond the ceiling shows the ceiling.
    EXPECT_EQ(progress::installAnimationStep(5000, false).shown, 99);
}

}  // namespace
