// The bound of a game's download: the size weighed against the drive's free
// space (the HEAD's, or a reply's own declared length once that is weighed
// too), over a fake machine's free space; and the game road against the
// stand-in when a GET declares or serves more than its HEAD announced.

#include "downloader/app/game/hx_game_installer.h"
#include "downloader/app/game/package_body_limit.h"
#include "support/game_road_fixture.h"
#include "tests/support/standin.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/fake_storage_probe.h"
#include "tests/utility/support/http_download_probe.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using game::BodyRefusal;
using gametest::GameRoadTest;
using gametest::installedFile;
using vantor_test::kGiB;
using vantor_test::kMiB;

constexpr std::uint64_t k4GiB = 4 * kGiB;
constexpr std::int64_t kNoLength = -1;

struct LimitRow {
    const char* name;
    std::uint64_t announced;  // by the HEAD; 0 for none
    std::optional<ULONGLONG> freeBytes;
    std::int64_t declared;  // by the GET
    bool declaredAdmitted;
    std::optional<std::uint64_t> bound;  // the largest body admitted; none: any
    size_t freeSpaceQueries;
};

TEST(PackageBodyLimit, BodyIsBoundByTheSizeWeighedAgainstTheFreeSpace)
{
    const LimitRow rows[] = {
        {"declares what the HEAD announced", 1000, 5000, 1000, true, 1000, 0},
        {"declares no length", 1000, 5000, kNoLength, true, 1000, 0},
        {"declares more than is free", 1000, 5000, 5001, false, std::nullopt, 1},
        {"declares more, all of it free", 1000, 5000, 5000, true, 5000, 1},
        {"declares less than announced", 1000, 5000, 10, true, 10, 1},
        {"declares 4 GiB more on a drive that holds it", 1000, 5 * kGiB, k4GiB + 1000, true, k4GiB + 1000, 1},
        {"declares 4 GiB more, fits modulo 4 GiB", 1000, kGiB, k4GiB + 1000, false, std::nullopt, 1},
        {"declares more, free space not known", 1000, std::nullopt, 3000, true, 3000, 1},
        {"nothing announced, declares more than is free", 0, 5000, 5001, false, std::nullopt, 1},
        {"nothing announced, declares what fits", 0, 5000, 5000, true, 5000, 1},
        {"nothing announced nor declared", 0, 5000, kNoLength, true, std::nullopt, 0},
    };
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        vantor_test::FakeStorageProbe probe;
        probe.drives[L'D'].freeBytes = row.freeBytes;
        game::PackageBodyLimit limit(row.announced, L"D:\\Vantor9\\", probe);
        EXPECT_EQ(limit.admitsDeclaredLength(row.declared), row.declaredAdmitted);
        EXPECT_EQ(probe.freeSpacePathsAsked, std::vector<std::wstring>(row.freeSpaceQueries, L"D:\\Vantor9\\"));
        if (!row.declaredAdmitted) {
            EXPECT_EQ(limit.refusal(), BodyRefusal::kNoRoom);
            continue;
        }
        EXPECT_EQ(limit.refusal(), BodyRefusal::kNone);
        if (!row.bound) {
            EXPECT_TRUE(limit.admitsReceived(200000000000ULL));
            EXPECT_EQ(limit.refusal(), BodyRefusal::kNone);
            continue;
        }
        EXPECT_TRUE(limit.admitsReceived(*row.bound));
        EXPECT_EQ(limit.refusal(), BodyRefusal::kNone);
        EXPECT_FALSE(limit.admitsReceived(*row.bound + 1));
        EXPECT_EQ(limit.refusal(), BodyRefusal::kTooLong);
    }
}

TEST(PackageBodyLimit, EachReplyIsBoundByWhatItDeclares)
{
    vantor_test::FakeStorageProbe probe;
    probe.drives[L'D'].freeBytes = 5000;
    game::PackageBodyLimit limit(1000, L"D:\\Vantor9\\", probe);
    ASSERT_TRUE(limit.admitsDeclaredLength(4000));
    EXPECT_TRUE(limit.admitsReceived(4000));
    // The next try's reply declares nothing: the HEAD's size bounds it again.
    ASSERT_TRUE(limit.admitsDeclaredLength(kNoLength));
    EXPECT_FALSE(limit.admitsReceived(1001));
}

// The HEAD announces the stand-in APK's size (or nothing); the GET declares
// or serves what the row says.
constexpr std::uint64_t kAnnouncedBytes = 1052672;
constexpr std::uint64_t kLongerBytes = 3 * kMiB;

struct RoadRow {
    const char* name;
    std::wstring faults;  // before the package's content path
    int refusedRequests;  // the first requests (the HEAD first) fail with 503
    std::uint64_t served;
    ULONGLONG freeBytes;
    const wchar_t* failure;  // the failure event's suffix; null when the game is installed
    size_t gets;             // of the package, over every route
    std::optional<std::uint64_t> bound;  // no progress report goes past it
};

void PrintTo(const RoadRow& row, std::ostream* out)
{
    *out << row.name;
}

const std::wstring kAnnounce = L"/fault/announce/" + std::to_wstring(kAnnouncedBytes);

const RoadRow kRoadRows[] = {
    {"DeclaresMoreThanIsFree", kAnnounce, 0, kLongerBytes, 2 * kMiB, L" (no space)", 1, std::nullopt},
    {"DeclaresMoreAndItFits", kAnnounce, 0, 3 * kMiB / 2, 2 * kMiB, nullptr, 1, 3 * kMiB / 2},
    {"CloseDelimitedPastTheAnnouncedSize", kAnnounce + L"/fault/no-length", 0, kLongerBytes, kGiB, L"", 1,
     kAnnouncedBytes},
    {"ChunkedPastTheAnnouncedSize", kAnnounce + L"/fault/chunked", 0, kLongerBytes, kGiB, L"", 1, kAnnouncedBytes},
    {"ChunkedOfTheAnnouncedSize", kAnnounce + L"/fault/chunked", 0, kAnnouncedBytes, kGiB, nullptr, 1,
     kAnnouncedBytes},
    {"NothingAnnouncedDeclaresMoreThanIsFree", L"/fault/announce/0", 0, kLongerBytes, 2 * kMiB, L" (no space)", 1,
     std::nullopt},
    // Nothing to weigh: the body comes as it always has.
    {"NothingAnnouncedNorDeclared", L"/fault/chunked", 0, kLongerBytes, 2 * kMiB, nullptr, 1, std::nullopt},
    // A refused HEAD's error page announces no size that could cut the body.
    {"HeadRefusedChunkedBody", L"/fault/chunked", 1, kAnnouncedBytes, kGiB, nullptr, 1, std::nullopt},
    // Both WinINet tries refused: libcurl's reply declares more than is free.
    {"CurlRouteDeclaresMoreThanIsFree", L"", 3, kLongerBytes, 2 * kMiB, L" (no space)", 3, std::nullopt},
};

class GameRoadBodyLimitTest : public GameRoadTest, public ::testing::WithParamInterface<RoadRow> {};

TEST_P(GameRoadBodyLimitTest, BodyPastTheWeighedSizeIsAFailedDownloadThatLeavesNothing)
{
    const RoadRow& row = GetParam();
    const std::wstring token = test_support::standinToken();
    std::wstring faults = row.faults;
    if (row.refusedRequests > 0) {
        faults += L"/fault/flaky/" + std::to_wstring(row.refusedRequests) + L"/" + token;
    }
    const GameInfo game = gametest::standinGame(
        gametest::kApkName, faults + test_support::generatedPath(row.served, 4243) + L"/a.apk",
        L"com.vantor.standin.apk", L"", false);
    vantor_test::FakeStorageProbe probe;
    probe.drives[static_cast<wchar_t>(towupper(installPath[0]))].freeBytes = row.freeBytes;
    installer->setStorageProbe(probe);
    ASSERT_TRUE(runRoad({game}));

    const std::vector<std::wstring> installedEvents = {L"started 1/1", L"installing",
                                                       L"finished com.vantor.standin.apk 0 0"};
    const std::wstring apk = installFile(std::wstring(gametest::kApkName) + L".apk");
    if (row.failure == nullptr) {
        EXPECT_EQ(sink.events, installedEvents);
        EXPECT_EQ(test_support::consoleToolCommands(folder.path()),
                  std::vector<std::wstring>{quotedTool() + L" installapk --index 0 --filename \"" + apk +
                                            L"\" --wait --hide"});
        EXPECT_EQ(starter.calls, std::vector<std::wstring>{L"elevated " + installFile(L"hxplayer.exe") +
                                                           L" package=com.vantor.standin.apk"});
    } else {
        EXPECT_EQ(sink.events, (std::vector<std::wstring>{L"started 1/1",
                                                          std::wstring(L"download failed Standin Apk") + row.failure,
                                                          L"installing", L"finished  1 0"}));
        EXPECT_FALSE(utility::ufile::isExist(apk));
        EXPECT_TRUE(test_support::consoleToolCommands(folder.path()).empty());
        // The emulator starts without a game, as after any failed download.
        EXPECT_EQ(starter.calls, std::vector<std::wstring>{L"elevated " + installFile(L"hxplayer.exe") + L" "});
    }
    EXPECT_FALSE(utility::ufile::isExist(apk + L".tmp"));
    // A body the limit refused is not fetched again by another route.
    size_t gets = 0;
    for (const testsupport::JournalEntry& entry : testsupport::readJournal(token)) {
        if (entry.method == "GET" && entry.path.find("/a.apk") != std::string::npos) {
            ++gets;
        }
    }
    EXPECT_EQ(gets, row.gets);
    if (row.bound) {
        for (const gametest::ProgressReport& report : sink.progress) {
            EXPECT_LE(static_cast<std::uint64_t>(report.received), *row.bound);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GameRoadBodyLimitTest, ::testing::ValuesIn(kRoadRows),
                         [](const ::testing::TestParamInfo<RoadRow>& info) { return info.param.name; });

}  // namespace
