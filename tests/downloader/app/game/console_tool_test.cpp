// The console tool's command lines and the waits for it, against the
// stand-in console tool.

#include "downloader/app/game/console_tool.h"
#include "tests/standin/support/environment_restorer.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

namespace {

TEST(ConsoleToolTest, CommandLines)
{
    EXPECT_EQ(game::consoleToolPath(L"C:\\Vantor\\Vantor9\\"), L"C:\\Vantor\\Vantor9\\hxconsole.exe");
    EXPECT_EQ(game::resolutionArguments(L"1280x720"), L"modify --index 0 --resolution 1280x720");
    EXPECT_EQ(game::installArguments(L"C:\\V 9\\Game \u6d4b.xapk"),
              L"installapk --index 0 --filename \"C:\\V 9\\Game \u6d4b.xapk\" --wait --hide");
}

class ConsoleToolRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test_support::placeStandinTools(folder.path()));
        tool = game::consoleToolPath(folder.path());
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the tools are released
        // while the scratch folder still exists.
        test_support::releaseConsoleTools(folder.path());
    }

    testsupport::ScratchFolder folder;
    std::wstring tool;
    test_support::EnvironmentRestorer fault{L"VANTOR_HXCONSOLE_FAULT"};
};

TEST_F(ConsoleToolRunTest, EndedRunsGiveTheirExitCode)
{
    // Neither run is expected to give 77, so the checks below prove that the code was written.
    DWORD code = 77;
    EXPECT_EQ(game::runConsoleTool(tool, game::resolutionArguments(L"1280x720"), 30000, nullptr, &code),
              game::ConsoleRunResult::kSucceeded);
    EXPECT_EQ(code, 0u);
    // The package is not in the folder, so the tool ends with 2: a failed run still hands over its
    // exit code.
    EXPECT_EQ(game::runConsoleTool(tool, game::installArguments(folder.pathOf(L"absent.apk")), 30000, nullptr, &code),
              game::ConsoleRunResult::kFailed);
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(test_support::consoleToolCommands(folder.path()),
              (std::vector<std::wstring>{
                  L"\"" + tool + L"\" modify --index 0 --resolution 1280x720",
                  L"\"" + tool + L"\" installapk --index 0 --filename \"" + folder.pathOf(L"absent.apk") +
                      L"\" --wait --hide"}));
}

TEST_F(ConsoleToolRunTest, AMissingToolIsNotStarted)
{
    EXPECT_EQ(game::runConsoleTool(folder.pathOf(L"absent\\hxconsole.exe"), L"modify", 30000, nullptr),
              game::ConsoleRunResult::kNotStarted);
}

TEST_F(ConsoleToolRunTest, AHangingToolTimesOut)
{
    fault.set(L"hang");
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(game::runConsoleTool(tool, L"modify --index 0 --resolution 1x1", 500, nullptr),
              game::ConsoleRunResult::kTimedOut);
    EXPECT_LT(::GetTickCount64() - start, 10000u);
}

TEST_F(ConsoleToolRunTest, TheStopEventEndsAWaitWithoutLimit)
{
    fault.set(L"hang");
    // Manual reset and not signalled at first: once set, the event stays set, even if the wait
    // looks at it late.
    const utility::ScopedHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(stop);
    std::thread stopper([&] {
        ::Sleep(500);
        ::SetEvent(stop.get());
    });
    const ULONGLONG start = ::GetTickCount64();
    // The tool hangs and the limit is INFINITE, which leaves the stop event as the way out.
    const game::ConsoleRunResult result = game::runConsoleTool(tool, L"modify --index 0 --resolution 1x1", INFINITE,
                                                               stop.get());
    const ULONGLONG waited = ::GetTickCount64() - start;
    // Joined before the checks: the thread uses the event by reference, and destroying a joinable
    // std::thread would end the program.
    stopper.join();
    EXPECT_EQ(result, game::ConsoleRunResult::kStopped);
    // The event comes after 500 ms; 400 leaves slack for the coarse tick count and still shows
    // that the call really waited.
    EXPECT_GE(waited, 400u);
    EXPECT_LT(waited, 10000u);
}

}  // namespace
