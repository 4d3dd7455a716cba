// The game road against the stand-ins: packages served by the stand-in
// service, installed with the stand-in console tool, whose recorded command
// lines are checked; the emulator starts through a recording starter, except
// on the sound road, which starts the stand-in emulator for real (the
// installer session: it runs a process named like the emulator).

#include "downloader/app/game/hx_game_installer.h"
#include "downloader/engine/config/hx_downloader_model_json.h"
#include "downloader/engine/emulator/emulator_start.h"
#include "support/game_road_fixture.h"
#include "tests/support/standin.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/message_pump.h"
#include "utility/files/ufile.h"
#include "utility/net/http_downloader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using gametest::GameRoadTest;
using gametest::installedFile;
using gametest::kApkName;
using gametest::kXapkName;
using gametest::standinGame;
constexpr std::uint64_t kApkSize = 1052672;
constexpr std::uint64_t kApkSeed = 4243;
constexpr std::uint64_t kXapkSize = 1573197;
constexpr std::uint64_t kXapkSeed = 4244;

::testing::AssertionResult holdsGenerated(const std::wstring& path, std::uint64_t size, std::uint64_t seed)
{
    const std::string bytes = testsupport::readFileBytes(path);
    // Checked before the bytes, so the loop cannot index past a short file and a longer one is not
    // accepted for its matching start.
    if (bytes.size() != size) {
        return ::testing::AssertionFailure() << "size " << bytes.size() << " instead of " << size;
    }
    for (std::uint64_t i = 0; i < size; ++i) {
        // Without the cast a byte such as 0xF0 would compare as -16 instead of 240 where char is
        // signed.
        if (static_cast<std::uint8_t>(bytes[i]) != test_support::generatedByte(i, seed)) {
            return ::testing::AssertionFailure() << "differs at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// The game list as the engine reads it from the stand-in's reply for the
// open id that offers an APK and an XAPK.
GameInfoList standinGameList()
{
    utility::CHttpDownloader downloader;
    std::string reply;
    const std::wstring url =
        test_support::standinUrl(L"/t/" + test_support::standinToken() + L"/voz/properties?openid=4242400");
    // A fatal assertion cannot be used in a function that returns a value. After a failed download
    // the reply is still parsed, and the caller's check of the game count stops the test.
    EXPECT_TRUE(downloader.download2mem(reply, url));
    GameInfoList games;
    // Going through the engine's own parser makes the names, package addresses and resolution used
    // below those of the reply, not ones written by hand here.
    engine::parseAppList(reply, games);
    return games;
}

TEST_F(GameRoadTest, SoundRoadWithAnApkAndAnXapk)
{
    const GameInfoList games = standinGameList();
    // These checks are fatal because games[1] is read next, and the expected file name and the
    // package started at the end both rest on the XAPK being second.
    ASSERT_EQ(games.size(), 2u);
    ASSERT_EQ(games[1].gameName, kXapkName);
    ASSERT_TRUE(games[1].xapk);
    // The system's own start this time: ShellExecute runs the stand-in emulator.
    installer->setEmulatorStarter(nullptr);

    ASSERT_TRUE(runRoad(games));

    const std::wstring apk = installFile(std::wstring(kApkName) + L".apk");
    const std::wstring xapk = installFile(std::wstring(kXapkName) + L".xapk");
    EXPECT_TRUE(holdsGenerated(apk, kApkSize, kApkSeed));
    EXPECT_TRUE(holdsGenerated(xapk, kXapkSize, kXapkSeed));
    // A finished package is left under its final name only, with no second copy under the
    // download's temporary one.
    EXPECT_FALSE(utility::ufile::isExist(apk + L".tmp"));
    EXPECT_FALSE(utility::ufile::isExist(xapk + L".tmp"));

    // The resolution is set once for the whole run, before the first install, and the packages
    // follow in the list's order.
    EXPECT_EQ(test_support::consoleToolCommands(folder.path()),
              (std::vector<std::wstring>{
                  quotedTool() + L" modify --index 0 --resolution 1280x720",
                  quotedTool() + L" installapk --index 0 --filename \"" + apk + L"\" --wait --hide",
                  quotedTool() + L" installapk --index 0 --filename \"" + xapk + L"\" --wait --hide"}));
    // Both downloads start before the single "installing", so installing begins only after the
    // last download. The second game's package is the one started.
    EXPECT_EQ(sink.events, (std::vector<std::wstring>{L"started 1/2", L"started 2/2", L"installing",
                                                       L"finished com.vantor.standin.xapk 0 0"}));
    EXPECT_EQ(sink.callsOffTheUiThread, 0);
    EXPECT_EQ(shortcuts, 1);

    // The last block of each game is reported, with the game it belongs to.
    bool apkEnd = false;
    bool xapkEnd = false;
    // A game sends many reports, so the flags gather with |= and a later report cannot clear a
    // match. gameIndex counts from 1, and an end is matched only when received equals both the
    // known size and the reported total.
    for (const auto& report : sink.progress) {
        EXPECT_EQ(report.gameCount, 2);
        apkEnd |= report.gameIndex == 1 && report.received == static_cast<std::int64_t>(kApkSize) &&
                  report.total == report.received;
        xapkEnd |= report.gameIndex == 2 && report.received == static_cast<std::int64_t>(kXapkSize) &&
                   report.total == report.received;
    }
    EXPECT_TRUE(apkEnd);
    EXPECT_TRUE(xapkEnd);

    std::vector<std::wstring> starts;
    // The emulator is a process of its own and may write its record after the road has finished,
    // so the record is read again until it appears.
    testsupport::pumpMessagesUntil([&] {
        starts = test_support::emulatorStarts(folder.path());
        return !starts.empty();
    });
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find(L"hxplayer.exe"), std::wstring::npos) << starts[0];
    // The tail is 32 characters: a space, the 8 of "package=" and the 23 of
    // com.vantor.standin.xapk. Comparing the end of the line also rules out anything after the
    // package.
    EXPECT_EQ(starts[0].substr(starts[0].size() - 32), L" package=com.vantor.standin.xapk") << starts[0];
}

// One row gives the addresses of an APK and an XAPK, in that order, with the faults written into
// the path, and what must be reported, kept, installed and started.
struct DownloadCase {
    const char* name;
    const wchar_t* apkPath;   // below the token
    const wchar_t* xapkPath;
    std::vector<std::wstring> events;
    const wchar_t* launchArguments;
    // Decides two checks: whether the file is in the install folder afterwards and whether an
    // install command for it is expected.
    bool apkKept;
    bool xapkKept;
};

// A failed download does not stop the next game, and the emulator starts with the last package
// that arrived. The cut-short body breaks off after 1048600 bytes, 24 above the 1 MiB minimum, so
// the size rule alone would let it pass. The next row tests that rule by itself: 1048575 bytes are
// refused and 1048576 accepted.
const DownloadCase kDownloadCases[] = {
    {"SecondGameMissing", L"/gen/1052672/4243/a.apk", L"/fault/status/404/gen/1573197/4244/b.xapk",
     {L"started 1/2", L"started 2/2", L"download failed Standin Xapk \u6d4b\u8bd5", L"installing",
      L"finished com.vantor.standin.apk 1 0"},
     L"package=com.vantor.standin.apk", true, false},
    // Every route breaks off after more than 1 MiB: a body cut short is no
    // package, however large the part that came.
    {"FirstGameCutShort", L"/fault/drop-after/1048600/gen/1052672/4243/a.apk", L"/gen/1573197/4244/b.xapk",
     {L"started 1/2", L"download failed Standin Apk", L"started 2/2", L"installing",
      L"finished com.vantor.standin.xapk 1 0"},
     L"package=com.vantor.standin.xapk", false, true},
    {"OneByteBelowOneMebibyte", L"/gen/1048575/4243/a.apk", L"/gen/1048576/4244/b.xapk",
     {L"started 1/2", L"download failed Standin Apk", L"started 2/2", L"installing",
      L"finished com.vantor.standin.xapk 1 0"},
     L"package=com.vantor.standin.xapk", false, true},
    {"EveryGameFails", L"/fault/status/404/gen/1052672/4243/a.apk", L"/fault/hang-up/gen/1573197/4244/b.xapk",
     {L"started 1/2", L"download failed Standin Apk", L"started 2/2", L"download failed Standin Xapk \u6d4b\u8bd5",
      L"installing", L"finished  2 0"},
     L"", false, false},
};

void PrintTo(const DownloadCase& row, std::ostream* out)
{
    *out << row.name;
}

class GameRoadDownloadTest : public GameRoadTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(GameRoadDownloadTest, AFailedDownloadIsReportedAndNeverStartedWith)
{
    const DownloadCase& row = GetParam();
    // Only the first game asks for a resolution.
    const GameInfoList games = {
        standinGame(kApkName, row.apkPath, L"com.vantor.standin.apk", L"1280x720", false),
        standinGame(kXapkName, row.xapkPath, L"com.vantor.standin.xapk", L"", true)};
    ASSERT_TRUE(runRoad(games));
    EXPECT_EQ(sink.events, row.events);

    const std::wstring apk = installFile(std::wstring(kApkName) + L".apk");
    const std::wstring xapk = installFile(std::wstring(kXapkName) + L".xapk");
    // Existence is compared with the flag in both directions, so a failed package left under its
    // final name fails the test as well as a missing good one.
    EXPECT_EQ(utility::ufile::isExist(apk), row.apkKept);
    EXPECT_EQ(utility::ufile::isExist(xapk), row.xapkKept);
    // What came of a failed download does not hold the drive's space.
    EXPECT_FALSE(utility::ufile::isExist(apk + L".tmp"));
    EXPECT_FALSE(utility::ufile::isExist(xapk + L".tmp"));
    std::vector<std::wstring> installed;
    for (const std::wstring& line : test_support::consoleToolCommands(folder.path())) {
        // installedFile gives an empty text for a command that is no install, such as the
        // resolution's, which keeps those out of the comparison.
        if (!installedFile(line).empty()) {
            installed.push_back(installedFile(line));
        }
    }
    // Filled APK first, as the comparison below also checks the order of the installs.
    std::vector<std::wstring> expectedInstalls;
    if (row.apkKept) {
        expectedInstalls.push_back(apk);
    }
    if (row.xapkKept) {
        expectedInstalls.push_back(xapk);
    }
    EXPECT_EQ(installed, expectedInstalls) << "only packages that arrived are installed";
    // Exactly one start in every row. When both downloads failed, the text ends in the space after
    // hxplayer.exe, because no package is named.
    EXPECT_EQ(starter.calls, std::vector<std::wstring>{L"elevated " + installFile(L"hxplayer.exe") + L" " +
                                                       row.launchArguments});
}

INSTANTIATE_TEST_SUITE_P(Table, GameRoadDownloadTest, ::testing::ValuesIn(kDownloadCases),
                         [](const ::testing::TestParamInfo<DownloadCase>& info) { return info.param.name; });

}  // namespace
