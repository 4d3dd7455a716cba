// The space check before each game's download: the verdict over a fake
// machine's free space, the road with the stand-in's games on a drive that
// holds both, one or neither of them, and packages announced at 4 GiB and
// beyond.

#include "downloader/app/game/game_space_check.h"
#include "downloader/app/game/hx_game_installer.h"
#include "support/game_road_fixture.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/fake_storage_probe.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using game::SpaceVerdict;
using gametest::GameRoadTest;
using gametest::installedFile;
using gametest::soundGames;

// The sizes the stand-in serves its two games with (gametest::soundGames).
constexpr ULONGLONG kApkBytes = 1052672;
// The larger of the two packages. A drive with one byte less than this still has room for the apk,
// which is what the middle room case relies on.
constexpr ULONGLONG kXapkBytes = 1573197;

struct VerdictRow {
    const char* name;
    std::uint64_t packageBytes;
    std::wstring folder;
    // An empty value means that the free space cannot be told, which is different from 0, a full
    // drive.
    std::optional<ULONGLONG> freeBytes;  // of drive D:
    SpaceVerdict expected;
};

TEST(GameSpaceCheck, PackageFitsWhenItIsNoLargerThanWhatIsFree)
{
    // Equality counts as room. A package size of 0 means "not announced" and gives kUnknown even
    // on a full drive, rather than passing as a package that needs nothing.
    const VerdictRow rows[] = {
        {"smaller than the free space", 1000, L"D:\\Vantor9\\", 1001, SpaceVerdict::kRoom},
        {"exactly the free space", 1000, L"D:\\Vantor9\\", 1000, SpaceVerdict::kRoom},
        {"one byte more", 1001, L"D:\\Vantor9\\", 1000, SpaceVerdict::kNoRoom},
        {"nothing free", 1, L"D:\\Vantor9\\", 0, SpaceVerdict::kNoRoom},
        {"size not announced", 0, L"D:\\Vantor9\\", 0, SpaceVerdict::kUnknown},
        {"free space not known", 1000, L"D:\\Vantor9\\", std::nullopt, SpaceVerdict::kUnknown},
        {"drive not there", 1000, L"Q:\\Vantor9\\", 1000, SpaceVerdict::kUnknown},
    };
    for (const VerdictRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new probe for each row, so that the recorded paths belong to this row alone.
        vantor_test::FakeStorageProbe probe;
        // Only drive D: is ever set up. The 1000 bytes of the "drive not there" row therefore do
        // not help Q:, and its verdict is kUnknown.
        probe.drives[L'D'].freeBytes = row.freeBytes;
        EXPECT_EQ(game::checkRoomFor(row.packageBytes, row.folder, probe), row.expected);
        // With a known size on a known drive letter, the probe is asked exactly once and with the
        // full folder, not just the drive. The other rows leave open whether it is asked.
        if (row.packageBytes != 0 && row.folder[0] == L'D') {
            EXPECT_EQ(probe.freeSpacePathsAsked, std::vector<std::wstring>{row.folder});
        }
    }
}

struct RoomCase {
    const char* name;
    ULONGLONG freeBytes;
    bool apkFetched;
    bool xapkFetched;
    // What the sink has to record, in this order.
    std::vector<std::wstring> events;
};

// Each game is weighed by itself, not against the sum: the first row has 1573197 bytes free, while
// both packages together take 2625869. A refused game does not end the run, as the next one is
// still started and "installing" follows even when nothing was fetched. In these rows the first
// number after "finished" equals the count of refused games, and the package name before it is
// empty when none was installed.
const RoomCase kRoomCases[] = {
    {"BothFit", kXapkBytes, true, true,
     {L"started 1/2", L"started 2/2", L"installing", L"finished com.vantor.standin.xapk 0 0"}},
    {"OnlyTheSmallerFits", kXapkBytes - 1, true, false,
     {L"started 1/2", L"started 2/2", L"download failed Standin Xapk \u6d4b\u8bd5 (no space)", L"installing",
      L"finished com.vantor.standin.apk 1 0"}},
    {"NeitherFits", kApkBytes - 1, false, false,
     {L"started 1/2", L"download failed Standin Apk (no space)", L"started 2/2",
      L"download failed Standin Xapk \u6d4b\u8bd5 (no space)", L"installing", L"finished  2 0"}},
};

// googletest finds this through the type's namespace and prints the row's name on a failure,
// instead of the raw bytes of the struct.
void PrintTo(const RoomCase& row, std::ostream* out)
{
    *out << row.name;
}

// GameRoadTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class GameRoadSpaceTest : public GameRoadTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(GameRoadSpaceTest, GameLargerThanTheFreeSpaceIsNeitherFetchedNorInstalled)
{
    const RoomCase& row = GetParam();
    // Lives until the end of the test, since the paths it was asked for are read after the run.
    vantor_test::FakeStorageProbe probe;
    // Drives are keyed by upper-case letter, and the install path's letter may come in either
    // case. The cast is needed because towupper returns wint_t.
    probe.drives[static_cast<wchar_t>(towupper(installPath[0]))].freeBytes = row.freeBytes;
    installer->setStorageProbe(probe);
    ASSERT_TRUE(runRoad(soundGames()));

    EXPECT_EQ(sink.events, row.events);
    // Each game's size was weighed against the install folder's drive.
    EXPECT_EQ(probe.freeSpacePathsAsked, (std::vector<std::wstring>{installPath, installPath}));
    const std::wstring apk = installFile(std::wstring(gametest::kApkName) + L".apk");
    const std::wstring xapk = installFile(std::wstring(gametest::kXapkName) + L".xapk");
    EXPECT_EQ(utility::ufile::isFile(apk), row.apkFetched);
    EXPECT_EQ(utility::ufile::isFile(xapk), row.xapkFetched);
    // A refused game leaves not even its download target.
    EXPECT_FALSE(utility::ufile::isExist(apk + L".tmp"));
    EXPECT_FALSE(utility::ufile::isExist(xapk + L".tmp"));
    std::vector<std::wstring> installed;
    for (const std::wstring& command : test_support::consoleToolCommands(folder.path())) {
        // An empty result marks a command that installs no package; such commands are left out of
        // the comparison.
        if (!installedFile(command).empty()) {
            installed.push_back(installedFile(command));
        }
    }
    // Built in the order of the games, apk before xapk, so the comparison checks the order of the
    // installs as well as their number.
    std::vector<std::wstring> expected;
    if (row.apkFetched) {
        expected.push_back(apk);
    }
    if (row.xapkFetched) {
        expected.push_back(xapk);
    }
    EXPECT_EQ(installed, expected);
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, GameRoadSpaceTest, ::testing::ValuesIn(kRoomCases),
                         [](const ::testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

// A size the server announces on the package's HEAD (the stand-in's announce
// fault; a GET still brings the 1 MiB package) against a drive with 1 GiB
// free. Sizes of 4 GiB and more are weighed whole, never cut to 32 bits.
struct AnnouncedCase {
    const char* name;
    std::uint64_t announced;
    bool fetched;
};

// The rows above 4 GiB show what a cut to 32 bits would do: 4304967296 would shrink to 10000000
// and seem to fit into 1 GiB, and 4294967296 would shrink to 0, which counts as a size not
// announced. Both have to be refused.
const AnnouncedCase kAnnouncedCases[] = {
    {"ExactlyWhatIsFree", vantor_test::kGiB, true},
    {"JustBelow4GiB", 4294967295ULL, false},
    {"Exactly4GiB", 4294967296ULL, false},
    {"TenMillionAbove4GiB", 4304967296ULL, false},
    {"TwoHundredGigabytes", 200000000000ULL, false},
};

void PrintTo(const AnnouncedCase& row, std::ostream* out)
{
    *out << row.name;
}

class GameRoadAnnouncedSizeTest : public GameRoadTest, public ::testing::WithParamInterface<AnnouncedCase> {};

TEST_P(GameRoadAnnouncedSizeTest, AnnouncedSizeIsWeighedWholeAgainstTheFreeSpace)
{
    const AnnouncedCase& row = GetParam();
    // The announced size is part of the address and is separate from the 1052672 bytes of the
    // body, so the row that announces a full 1 GiB still fetches a small package.
    const GameInfo game = gametest::standinGame(
        gametest::kApkName, L"/fault/announce/" + std::to_wstring(row.announced) + L"/gen/1052672/4243/a.apk",
        L"com.vantor.standin.apk", L"", false);
    // Checked on its own first, so that a size read wrongly can be told apart from a wrong verdict
    // in the run below.
    EXPECT_EQ(game::announcedPackageSize(game.downloadUrl), row.announced);

    vantor_test::FakeStorageProbe probe;
    probe.drives[static_cast<wchar_t>(towupper(installPath[0]))].freeBytes = vantor_test::kGiB;
    installer->setStorageProbe(probe);
    ASSERT_TRUE(runRoad({game}));

    const std::vector<std::wstring> fetched = {L"started 1/1", L"installing", L"finished com.vantor.standin.apk 0 0"};
    // The two blanks after "finished" enclose an empty package name, because nothing was
    // installed; the 1 counts the refused game.
    const std::vector<std::wstring> refused = {L"started 1/1", L"download failed Standin Apk (no space)",
                                               L"installing", L"finished  1 0"};
    EXPECT_EQ(sink.events, row.fetched ? fetched : refused);
    const std::wstring apk = installFile(std::wstring(gametest::kApkName) + L".apk");
    EXPECT_EQ(utility::ufile::isFile(apk), row.fetched);
    // Holds for both outcomes: a fetched package ends up under its final name, and a refused one
    // leaves no temporary file.
    EXPECT_FALSE(utility::ufile::isExist(apk + L".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Table, GameRoadAnnouncedSizeTest, ::testing::ValuesIn(kAnnouncedCases),
                         [](const ::testing::TestParamInfo<AnnouncedCase>& info) { return info.param.name; });

}  // namespace
