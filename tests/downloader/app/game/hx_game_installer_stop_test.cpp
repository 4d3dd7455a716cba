// Stopping the game road while it waits: the transfer and the console tool's
// waits end at once, the thread returns by itself, and nothing it posted
// runs afterwards.

#include "downloader/app/game/hx_game_installer.h"
#include "support/game_road_fixture.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/message_pump.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using gametest::GameRoadTest;
using gametest::standinGame;

struct StopCase {
    const char* name;
    const wchar_t* fault;      // VANTOR_HXCONSOLE_FAULT
    const wchar_t* apkPath;    // below the token
    size_t commandsBeforeStop; // the console tool has run this many commands when the stop comes
};

const StopCase kStopCases[] = {
    // The resolution is waited for without limit.
    {"DuringTheResolutionWait", L"hang:modify", L"/gen/1048576/21/a.apk", 1},
    {"DuringAnInstallWait", L"hang:installapk", L"/gen/1048576/21/a.apk", 2},
    // 64 KiB a second: the package would take 16 s.
    {"DuringADownload", nullptr, L"/fault/rate/65536/gen/1048576/21/a.apk", 0},
};

void PrintTo(const StopCase& row, std::ostream* out)
{
    *out << row.name;
}

class GameRoadStopTest : public GameRoadTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(GameRoadStopTest, AStopEndsTheWaitAndTheThreadReturnsByItself)
{
    const StopCase& row = GetParam();
    consoleFault.set(row.fault);
    ASSERT_TRUE(installer->startApkThread(
        installPath, {standinGame(L"g", row.apkPath, L"com.a", L"1280x720", false)}));
    const bool waiting = testsupport::pumpMessagesUntil(
        [&] {
            if (row.commandsBeforeStop == 0) {
                return !sink.progress.empty();
            }
            return test_support::consoleToolCommands(folder.path()).size() == row.commandsBeforeStop;
        },
        30000);
    ASSERT_TRUE(waiting);
    ::Sleep(200);

    const ULONGLONG start = ::GetTickCount64();
    EXPECT_TRUE(installer->stop(5000)) << "the thread had to be ended forcibly";
    EXPECT_LT(::GetTickCount64() - start, 2000u);
    EXPECT_EQ(installer->threadHandle(), nullptr);

    testsupport::pumpMessagesFor(700);
    EXPECT_FALSE(sink.finished);
    EXPECT_TRUE(starter.calls.empty());
    EXPECT_EQ(shortcuts, 0);
    EXPECT_EQ(test_support::consoleToolCommands(folder.path()).size(), row.commandsBeforeStop);
}

INSTANTIATE_TEST_SUITE_P(Table, GameRoadStopTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
