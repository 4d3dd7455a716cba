// The texts and bar values of the game page.

#include "downloader/app/game/game_progress_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Pins the texts and numbers shown while games are downloaded and installed: labels, sizes,
// percentages, bar positions and the install animation. Most of it consists of plain functions,
// tried on both sides of the values where their result changes. The animation alone keeps state,
// as its value depends on how many ticks came before.
constexpr wchar_t kDownloading[] = L"\u6b63\u5728\u4e0b\u8f7d\u6e38\u620f ...";

TEST(GameProgressTextTest, TheCounterFollowsOnlyWithSeveralGames)
{
    EXPECT_EQ(game::gameDownloadLabel(1, 1), kDownloading);
    EXPECT_EQ(game::gameDownloadLabel(2, 3), std::wstring(kDownloading) + L" (2/3)");
    EXPECT_EQ(game::gameDownloadLabel(1, 2), std::wstring(kDownloading) + L" (1/2)");
    EXPECT_EQ(game::gameInstallLabel(), L"\u6b63\u5728\u5b89\u88c5\u6e38\u620f ...");
}

TEST(GameProgressTextTest, SizesInWholeMebibytesOrKibibytes)
{
    struct Case {
        std::int64_t received;
        std::int64_t total;
        const wchar_t* text;
    };
    // The received size switches from KB to M at 1048576 bytes, and both units round down: 1023
    // bytes read 0KB, and 1048575 bytes read 1023KB.
    const Case cases[] = {
        {0, 1048576, L"0KB<c b8b8ba> / 1M</c>"},
        {1023, 1048576, L"0KB<c b8b8ba> / 1M</c>"},
        {1048575, 3145728, L"1023KB<c b8b8ba> / 3M</c>"},
        {1048576, 3145728, L"1M<c b8b8ba> / 3M</c>"},
        // Integer divisions: 2.99 MiB of 3 MiB reads "2M / 3M".
        {3145727, 3145728, L"2M<c b8b8ba> / 3M</c>"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(game::gameSizeLabel(row.received, row.total), row.text) << row.received;
    }
    // Beyond 4 GiB the counts stay exact.
    EXPECT_EQ(game::gameSizeLabel(5368709120ll, 6442450944ll), L"5120M<c b8b8ba> / 6144M</c>");
}

// A body of no stated length shows what came, never a total that is not the body's.
TEST(GameProgressTextTest, WithoutATotalOnlyTheReceivedSizeIsShown)
{
    struct Case {
        std::int64_t received;
        const wchar_t* text;
    };
    // A total of 0 means that the length is unknown, and the label then drops the markup and the
    // second number.
    const Case cases[] = {
        {0, L"0KB"},
        {20480, L"20KB"},
        {1048575, L"1023KB"},
        {1048576, L"1M"},
        {643825664, L"614M"},
        {1066401792, L"1017M"},
        {5368709120ll, L"5120M"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(game::gameSizeLabel(row.received, 0), row.text) << row.received;
    }
}

TEST(GameProgressTextTest, PercentAndBarValues)
{
    // A total of 0 gives 0 percent instead of a division by zero.
    EXPECT_EQ(game::gameDownloadPercent(0, 0), 0);
    EXPECT_EQ(game::gameDownloadPercent(999, 1000), 99);
    EXPECT_EQ(game::gameDownloadPercent(1000, 1000), 100);
    // One byte short of 6 GiB still reads 99, so 100 appears only for a complete download. The
    // counts here do not fit into 32 bits.
    EXPECT_EQ(game::gameDownloadPercent(6442450943ll, 6442450944ll), 99);

    // Once above 0 the bar shows at least 3, and it stops at 99 even for inputs of 100 or 250.
    const int bars[][2] = {{0, 0}, {1, 3}, {2, 3}, {3, 3}, {50, 50}, {99, 99}, {100, 99}, {250, 99}};
    for (const auto& row : bars) {
        EXPECT_EQ(game::gameDownloadBarValue(row[0]), row[1]) << row[0];
    }
    // Unlike the bar above, this one already stands at 3 for 0 percent.
    const int curlBars[][2] = {{0, 3}, {2, 3}, {3, 3}, {60, 60}, {99, 99}};
    for (const auto& row : curlBars) {
        EXPECT_EQ(game::gameCurlBarValue(row[0]), row[1]) << row[0];
    }
}

TEST(GameProgressTextTest, TheInstallAnimationRunsFromThreeToNinetyEightInNinetySixTicks)
{
    game::GameInstallAnimation animation;
    int expected = 3;
    // The first tick gives 3 and each later one adds 1, so tick 96 gives 3 + 95 = 98 and is the
    // first to ask for the timer to stop.
    for (int tick = 1; tick <= 96; ++tick) {
        const auto step = animation.tick();
        ASSERT_EQ(step.value, expected) << "tick " << tick;
        EXPECT_EQ(step.stopTimer, tick == 96) << "tick " << tick;
        ++expected;
    }
    // A tick that arrives after the end changes nothing: the value holds at 98 and the stop
    // request is repeated.
    const auto after = animation.tick();
    EXPECT_EQ(after.value, 98);
    EXPECT_TRUE(after.stopTimer);
    EXPECT_EQ(game::percentLabel(98), L"98%");
}

}  // namespace
