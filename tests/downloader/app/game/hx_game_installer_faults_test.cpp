// The game road when the console tool fails and when the server's texts are
// hostile: what is run, what is reported and what the emulator starts with.

#include "downloader/app/game/hx_game_installer.h"
#include "support/game_road_fixture.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/message_pump.h"
#include "utility/files/ufile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using gametest::GameRoadTest;
using gametest::installedFile;
using gametest::soundGames;
using gametest::standinGame;

// One row drives one run over both sound games: the fault given to the console tool, how long an
// install may take, and what must then be reported and started.
struct ConsoleCase {
    const char* name;
    const wchar_t* fault;   // VANTOR_HXCONSOLE_FAULT
    // Only the hanging row is cut to 300 ms, so its time-outs come quickly; the other rows get 30
    // s, so that a slow machine is not mistaken for a time-out.
    DWORD installWaitMs;
    // Compared whole and in order. The last event gives the package to start with, the failed
    // downloads and the failed installs, so an empty package leaves two spaces, as in "finished  0
    // 2".
    std::vector<std::wstring> events;
    // Empty when no install succeeded; the emulator is then still started, but without a game.
    const wchar_t* launchArguments;
};

const ConsoleCase kConsoleCases[] = {
    {"InstallsFail", L"fail:installapk", 30000,
     {L"started 1/2", L"started 2/2", L"installing", L"install failed Standin Apk: failed",
      L"install failed Standin Xapk \u6d4b\u8bd5: failed", L"finished  0 2"},
     L""},
    // The resolution's result is not the games' business.
    {"ResolutionFails", L"fail:modify", 30000,
     {L"started 1/2", L"started 2/2", L"installing", L"finished com.vantor.standin.xapk 0 0"},
     L"package=com.vantor.standin.xapk"},
    {"EveryCommandFails", L"fail", 30000,
     {L"started 1/2", L"started 2/2", L"installing", L"install failed Standin Apk: failed",
      L"install failed Standin Xapk \u6d4b\u8bd5: failed", L"finished  0 2"},
     L""},
    // An install that outlasts its wait is abandoned and the next game goes ahead.
    {"InstallsTimeOut", L"hang:installapk", 300,
     {L"started 1/2", L"started 2/2", L"installing", L"install failed Standin Apk: timed out",
      L"install failed Standin Xapk \u6d4b\u8bd5: timed out", L"finished  0 2"},
     L""},
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure instead
// of the struct's raw bytes.
void PrintTo(const ConsoleCase& row, std::ostream* out)
{
    *out << row.name;
}

class GameRoadConsoleTest : public GameRoadTest, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(GameRoadConsoleTest, AFailedInstallIsReportedAndNeverStartedWith)
{
    const ConsoleCase& row = GetParam();
    // The fault and the wait must be set before runRoad, which carries out the whole run under
    // them.
    consoleFault.set(row.fault);
    installer->setInstallWaitMs(row.installWaitMs);
    ASSERT_TRUE(runRoad(soundGames()));

    EXPECT_EQ(sink.events, row.events);
    // A run abandoned at its time-out may still be starting up.
    std::vector<std::wstring> commands;
    // The wait ends at three or more commands, so a surplus one does not stall it. Its result is
    // not looked at, because the size check below fails both when the wait runs out and when there
    // are too many commands.
    testsupport::pumpMessagesUntil([&] {
        commands = test_support::consoleToolCommands(folder.path());
        return commands.size() >= 3;
    });
    // Has to be fatal, since the lines below index commands 0 to 2.
    ASSERT_EQ(commands.size(), 3u);
    // No row makes the resolution command hang, so its record comes first even where the installs
    // are abandoned.
    EXPECT_EQ(commands[0], quotedTool() + L" modify --index 0 --resolution 1280x720");
    // The games' order is the events'; the tool's own record may not keep it,
    // as an install abandoned at its time-out can record its command after
    // the next one's.
    EXPECT_THAT((std::vector<std::wstring>{installedFile(commands[1]), installedFile(commands[2])}),
                ::testing::UnorderedElementsAre(installFile(std::wstring(gametest::kApkName) + L".apk"),
                                                installFile(std::wstring(gametest::kXapkName) + L".xapk")));
    // One call in all. With no launch arguments the expected text still ends in the space after
    // hxplayer.exe.
    EXPECT_EQ(starter.calls, std::vector<std::wstring>{L"elevated " + installFile(L"hxplayer.exe") + L" " +
                                                       row.launchArguments});
    // The shortcut is made once in every row, even when both installs failed.
    EXPECT_EQ(shortcuts, 1);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, GameRoadConsoleTest, ::testing::ValuesIn(kConsoleCases),
                         [](const ::testing::TestParamInfo<ConsoleCase>& info) { return info.param.name; });

// The texts a server could send for one game, and the file, commands and start that must come of
// them. A bad text costs only its own use: the package is still downloaded and installed.
struct HostileCase {
    const char* name;
    const wchar_t* gameName;
    const wchar_t* resolution;
    const wchar_t* packageName;
    const wchar_t* fileName;          // where the package lands in the install folder
    const wchar_t* modifyCommand;     // the resolution command, or null when none may run
    const wchar_t* launchArguments;
};

// In the file name each bad character is replaced one for one, so C:\Windows\win becomes
// C__Windows_win, while the device name NUL gains a leading underscore. A bad resolution is not
// repaired but dropped with its whole command, and a bad package name leaves the emulator without
// arguments.
const HostileCase kHostileCases[] = {
    {"ParentFoldersInName", L"..\\..\\evil", L"1280x720", L"com.a", L"_._.__evil.apk",
     L" modify --index 0 --resolution 1280x720", L"package=com.a"},
    {"SlashesInName", L"../../../evil", L"", L"com.a", L"_._.__.__evil.apk", nullptr, L"package=com.a"},
    {"AbsolutePathInName", L"C:\\Windows\\win", L"", L"com.a", L"C__Windows_win.apk", nullptr, L"package=com.a"},
    {"QuotesInName", L"a\" --filename \"C:\\x", L"", L"com.a", L"a_ --filename _C__x.apk", nullptr,
     L"package=com.a"},
    {"DeviceName", L"NUL", L"", L"com.a", L"_NUL.apk", nullptr, L"package=com.a"},
    {"OptionInResolution", L"g", L"1280x720 --index 1", L"com.a", L"g.apk", nullptr, L"package=com.a"},
    {"QuoteInResolution", L"g", L"1\" & calc", L"com.a", L"g.apk", nullptr, L"package=com.a"},
    {"OptionInPackage", L"g", L"", L"com.a --index 1", L"g.apk", nullptr, L""},
    {"QuoteInPackage", L"g", L"", L"com.a\" x=\"", L"g.apk", nullptr, L""},
    {"ParentFoldersInPackage", L"g", L"", L"..\\..\\x", L"g.apk", nullptr, L""},
};

void PrintTo(const HostileCase& row, std::ostream* out)
{
    *out << row.name;
}

class GameRoadHostileTest : public GameRoadTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(GameRoadHostileTest, ServerTextsNeverReachAPathOrCommandLineUnchecked)
{
    const HostileCase& row = GetParam();
    // 1048576 bytes is the smallest package the road accepts, as the download table of the main
    // road test shows, so only the texts under test can change the outcome.
    ASSERT_TRUE(runRoad({standinGame(row.gameName, L"/gen/1048576/17/g.apk", row.packageName, row.resolution,
                                     false)}));

    const std::wstring package = installFile(row.fileName);
    EXPECT_TRUE(utility::ufile::isFile(package));
    // Built in the order the tool must be run: the resolution, if it is usable, and then the
    // install.
    std::vector<std::wstring> expected;
    if (row.modifyCommand != nullptr) {
        expected.push_back(quotedTool() + row.modifyCommand);
    }
    // The quotes keep a name with spaces in one argument: "a_ --filename _C__x.apk" must not turn
    // into a second --filename option.
    expected.push_back(quotedTool() + L" installapk --index 0 --filename \"" + package + L"\" --wait --hide");
    // Comparing the whole list also shows that no further command was run.
    EXPECT_EQ(test_support::consoleToolCommands(folder.path()), expected);
    EXPECT_EQ(starter.calls, std::vector<std::wstring>{L"elevated " + installFile(L"hxplayer.exe") + L" " +
                                                       row.launchArguments});
    // Adding 8 skips "package=", so "package=com.a" gives "finished com.a 0 0". Empty arguments
    // are tested for first, because skipping 8 characters there would run past the string's end.
    EXPECT_EQ(sink.events.back(), std::wstring(L"finished ") +
                                      (*row.launchArguments != 0 ? row.launchArguments + 8 : L"") + L" 0 0");
}

INSTANTIATE_TEST_SUITE_P(Table, GameRoadHostileTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
