// The bound of a game's download: the size weighed against the drive's free
// space (the HEAD's, or a reply's own declared length once that is weighed
// too, or the free space less a reserve where no size is stated), over a fake
// machine's free space; and the game road against the stand-in when a GET
// declares or serves more than its HEAD announced or states no size, when a
// second try declares another length, and when the drive is full.

#include "downloader/app/game/hx_game_installer.h"
#include "downloader/app/game/package_body_limit.h"
#include "support/folder_drive_probe.h"
#include "support/full_drive_file.h"
#include "support/game_road_fixture.h"
#include "tests/support/standin.h"
#include "tests/support/standin_tools.h"
#include "tests/utility/support/fake_storage_probe.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/scratch_folder.h"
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

constexpr std::uint64_t kReserveBytes = game::PackageBodyLimit::kUnsizedReserveBytes;
const std::wstring kFolder = L"D:\\Vantor9\\";
const std::wstring kTarget = L"D:\\Vantor9\\g.apk.tmp";

struct LimitRow {
    const char* name;
    std::uint64_t announced;  // by the HEAD; 0 for none
    std::optional<ULONGLONG> freeBytes;
    std::int64_t declared;  // by the GET
    bool declaredAdmitted;
    std::optional<std::uint64_t> bound;  // the largest body admitted; none: any
    BodyRefusal pastBound;               // why a body past it is refused
    size_t freeSpaceQueries;
};

TEST(PackageBodyLimit, BodyIsBoundByTheSizeWeighedAgainstTheFreeSpace)
{
    const LimitRow rows[] = {
        {"declares what the HEAD announced", 1000, 5000, 1000, true, 1000, BodyRefusal::kTooLong, 0},
        {"declares no length", 1000, 5000, kNoLength, true, 1000, BodyRefusal::kTooLong, 0},
        {"declares more than is free", 1000, 5000, 5001, false, std::nullopt, BodyRefusal::kNone, 1},
        {"declares more, all of it free", 1000, 5000, 5000, true, 5000, BodyRefusal::kTooLong, 1},
        {"declares less than announced", 1000, 5000, 10, true, 10, BodyRefusal::kTooLong, 1},
        {"declares 4 GiB more on a drive that holds it", 1000, 5 * kGiB, k4GiB + 1000, true, k4GiB + 1000,
         BodyRefusal::kTooLong, 1},
        {"declares 4 GiB more, fits modulo 4 GiB", 1000, kGiB, k4GiB + 1000, false, std::nullopt,
         BodyRefusal::kNone, 1},
        {"declares more, free space not known", 1000, std::nullopt, 3000, true, 3000, BodyRefusal::kTooLong, 1},
        {"nothing announced, declares more than is free", 0, 5000, 5001, false, std::nullopt, BodyRefusal::kNone,
         1},
        {"nothing announced, declares what fits", 0, 5000, 5000, true, 5000, BodyRefusal::kTooLong, 1},
        // No size stated anywhere: the body may take what is free but the reserve.
        {"nothing announced nor declared, 5000 past the reserve free", 0, kReserveBytes + 5000, kNoLength, true,
         5000, BodyRefusal::kNoRoom, 1},
        {"nothing announced nor declared, 5 GiB free", 0, 5 * kGiB, kNoLength, true, 5 * kGiB - kReserveBytes,
         BodyRefusal::kNoRoom, 1},
        {"nothing announced nor declared, just the reserve free", 0, kReserveBytes, kNoLength, true, 0,
         BodyRefusal::kNoRoom, 1},
        {"nothing announced nor declared, less than the reserve free", 0, 5000, kNoLength, true, 0,
         BodyRefusal::kNoRoom, 1},
        {"nothing announced nor declared, free space not known", 0, std::nullopt, kNoLength, true, std::nullopt,
         BodyRefusal::kNone, 1},
    };
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        vantor_test::FakeStorageProbe probe;
        probe.drives[L'D'].freeBytes = row.freeBytes;
        game::PackageBodyLimit limit(row.announced, kTarget, kFolder, probe);
        EXPECT_EQ(limit.admitsDeclaredLength(row.declared), row.declaredAdmitted);
        EXPECT_EQ(limit.lengthDeclared(), row.declared >= 0);
        EXPECT_EQ(probe.freeSpacePathsAsked, std::vector<std::wstring>(row.freeSpaceQueries, kFolder));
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
        EXPECT_EQ(limit.refusal(), row.pastBound);
    }
}

TEST(PackageBodyLimit, EachReplyIsBoundByWhatItDeclares)
{
    vantor_test::FakeStorageProbe probe;
    probe.drives[L'D'].freeBytes = 5000;
    game::PackageBodyLimit limit(1000, kTarget, kFolder, probe);
    ASSERT_TRUE(limit.admitsDeclaredLength(4000));
    EXPECT_TRUE(limit.admitsReceived(4000));
    // The next try's reply declares nothing: the HEAD's size bounds it again.
    ASSERT_TRUE(limit.admitsDeclaredLength(kNoLength));
    EXPECT_FALSE(limit.admitsReceived(1001));
}

// The target is written anew by each try: what an earlier try left in it is
// free space to the reply being weighed, however full the drive says it is.
struct ReplacedRow {
    const char* name;
    std::uint64_t held;  // by the target when the reply is weighed; 0: no file
    ULONGLONG freeBytes;
    std::uint64_t announced;
    std::int64_t declared;
    bool admitted;
    std::optional<std::uint64_t> bound;
};

TEST(PackageBodyLimit, WhatTheTargetHoldsCountsAsFree)
{
    const ReplacedRow rows[] = {
        {"declared length fits with the target's bytes", 2 * kMiB, 2 * kMiB, kMiB, 4 * kMiB, true, 4 * kMiB},
        {"declared length fits only without the target", 2 * kMiB, 2 * kMiB, kMiB, 4 * kMiB + 1, false,
         std::nullopt},
        {"no target, declared length past the free space", 0, 2 * kMiB, kMiB, 3 * kMiB, false, std::nullopt},
        {"no length stated, the target's bytes past the reserve", 2 * kMiB, kReserveBytes, 0, kNoLength, true,
         2 * kMiB},
    };
    for (const ReplacedRow& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ScratchFolder folder;
        const std::wstring target = folder.pathOf(L"g.apk.tmp");
        if (row.held != 0) {
            ASSERT_TRUE(testsupport::makeSparseFile(target, row.held));
        }
        vantor_test::FakeStorageProbe probe;
        probe.drives[static_cast<wchar_t>(towupper(folder.path()[0]))].freeBytes = row.freeBytes;
        game::PackageBodyLimit limit(row.announced, target, folder.path() + L"\\", probe);
        EXPECT_EQ(limit.admitsDeclaredLength(row.declared), row.admitted);
        if (row.bound) {
            EXPECT_TRUE(limit.admitsReceived(*row.bound));
            EXPECT_FALSE(limit.admitsReceived(*row.bound + 1));
        }
    }
}

// A write the drive refused ends the download as one that no other route
// tries again; a full drive is told apart, as no room for the game.
TEST(PackageBodyLimit, AFailedWriteIsRefusedForGood)
{
    const struct {
        unsigned long error;
        BodyRefusal refusal;
    } rows[] = {
        {ERROR_DISK_FULL, BodyRefusal::kNoRoom},
        {ERROR_HANDLE_DISK_FULL, BodyRefusal::kNoRoom},
        {ERROR_ACCESS_DENIED, BodyRefusal::kWriteFailed},
        {ERROR_LOCK_VIOLATION, BodyRefusal::kWriteFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        vantor_test::FakeStorageProbe probe;
        probe.drives[L'D'].freeBytes = 5 * kGiB;
        game::PackageBodyLimit limit(1000, kTarget, kFolder, probe);
        ASSERT_TRUE(limit.admitsDeclaredLength(1000));
        ASSERT_TRUE(limit.admitsReceived(500));
        limit.onWriteFailed(row.error);
        EXPECT_EQ(limit.refusal(), row.refusal);
    }
}

// The HEAD announces the stand-in APK's size (or nothing); the GET declares
// or serves what the row says. The drive holds the install folder: what a
// try writes there takes from its free space.
constexpr std::uint64_t kAnnouncedBytes = 1052672;
constexpr std::uint64_t kLongerBytes = 3 * kMiB;

struct RoadRow {
    const char* name;
    std::wstring faults;  // before the package's content path
    int refusedRequests;  // the first requests (the HEAD first) fail with flakyFaults
    std::wstring flakyFaults;  // how they fail; empty: 503
    std::uint64_t served;
    ULONGLONG freeBytes;  // when the road starts
    bool fullDrive;       // the download target takes no byte: the drive is full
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
    {"DeclaresMoreThanIsFree", kAnnounce, 0, L"", kLongerBytes, 2 * kMiB, false, L" (no space)", 1, std::nullopt},
    {"DeclaresMoreAndItFits", kAnnounce, 0, L"", 3 * kMiB / 2, 2 * kMiB, false, nullptr, 1, 3 * kMiB / 2},
    {"CloseDelimitedPastTheAnnouncedSize", kAnnounce + L"/fault/no-length", 0, L"", kLongerBytes, kGiB, false, L"",
     1, kAnnouncedBytes},
    {"ChunkedPastTheAnnouncedSize", kAnnounce + L"/fault/chunked", 0, L"", kLongerBytes, kGiB, false, L"", 1,
     kAnnouncedBytes},
    {"ChunkedOfTheAnnouncedSize", kAnnounce + L"/fault/chunked", 0, L"", kAnnouncedBytes, kGiB, false, nullptr, 1,
     kAnnouncedBytes},
    {"NothingAnnouncedDeclaresMoreThanIsFree", L"/fault/announce/0", 0, L"", kLongerBytes, 2 * kMiB, false,
     L" (no space)", 1, std::nullopt},
    // Nothing to weigh: the body may take the drive's free space less the
    // reserve, and no more.
    {"NothingAnnouncedNorDeclared", L"/fault/chunked", 0, L"", kLongerBytes, kReserveBytes + kLongerBytes, false, nullptr,
     1, kLongerBytes},
    {"NothingAnnouncedNorDeclaredPastTheReserve", L"/fault/chunked", 0, L"", kLongerBytes, kReserveBytes + 2 * kMiB,
     false, L" (no space)", 1, 2 * kMiB},
    // A refused HEAD's error page announces no size that could cut the body.
    {"HeadRefusedChunkedBody", L"/fault/chunked", 1, L"", kAnnouncedBytes, kReserveBytes + kLongerBytes, false, nullptr,
     1, std::nullopt},
    {"HeadRefusedCloseDelimitedPastTheReserve", L"/fault/no-length", 1, L"", kLongerBytes, kReserveBytes + 2 * kMiB,
     false, L" (no space)", 1, 2 * kMiB},
    {"HeadRefusedChunkedOnAFullDrive", L"/fault/chunked", 1, L"", kLongerBytes, kReserveBytes - 1, false, L" (no space)",
     1, 0},
    // Both WinINet tries refused: libcurl's reply declares more than is free.
    {"CurlRouteDeclaresMoreThanIsFree", L"", 3, L"", kLongerBytes, 2 * kMiB, false, L" (no space)", 3, std::nullopt},
    // The first try's body ends after 2 MiB of 3, which its file holds; the
    // second try's length, weighed again, fits once that file is counted as
    // the free space it becomes.
    {"SecondTryWeighsItsLengthOverTheFirstTrysFile", kAnnounce, 2, L"/fault/short-body/" + std::to_wstring(2 * kMiB),
     kLongerBytes, 4 * kMiB, false, nullptr, 2, kLongerBytes},
    // A write the drive refuses fails the same way on every route.
    {"DriveFullWhileWriting", L"", 0, L"", kAnnouncedBytes, 2 * kGiB, true, L" (no space)", 1, kAnnouncedBytes},
};

class GameRoadBodyLimitTest : public GameRoadTest, public ::testing::WithParamInterface<RoadRow> {};

TEST_P(GameRoadBodyLimitTest, BodyPastTheWeighedSizeIsAFailedDownloadThatLeavesNothing)
{
    const RoadRow& row = GetParam();
    const std::wstring token = test_support::standinToken();
    std::wstring faults = row.faults;
    if (row.refusedRequests > 0) {
        faults += L"/fault/flaky/" + std::to_wstring(row.refusedRequests) + L"/" + token + row.flakyFaults;
    }
    const GameInfo game = gametest::standinGame(
        gametest::kApkName, faults + test_support::generatedPath(row.served, 4243) + L"/a.apk",
        L"com.vantor.standin.apk", L"", false);
    const std::wstring apk = installFile(std::wstring(gametest::kApkName) + L".apk");
    std::optional<gametest::FullDriveFile> fullDrive;
    if (row.fullDrive) {
        fullDrive.emplace(apk + L".tmp");
        ASSERT_TRUE(fullDrive->placed());
    }
    gametest::FolderDriveProbe probe(folder.path(), row.freeBytes);
    installer->setStorageProbe(probe);
    ASSERT_TRUE(runRoad({game}));

    const std::vector<std::wstring> installedEvents = {L"started 1/1", L"installing",
                                                       L"finished com.vantor.standin.apk 0 0"};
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
    if (!row.fullDrive) {
        EXPECT_FALSE(utility::ufile::isExist(apk + L".tmp"));
    }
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

// What the page is told of a body's size: its declared length, or no total
// at all where the reply declares none, however many bytes came.
struct ShownTotalRow {
    const char* name;
    std::wstring faults;
    std::uint64_t served;
    std::int64_t shownTotal;
};

void PrintTo(const ShownTotalRow& row, std::ostream* out)
{
    *out << row.name;
}

const ShownTotalRow kShownTotalRows[] = {
    {"Declared", L"", kLongerBytes, static_cast<std::int64_t>(kLongerBytes)},
    {"Chunked", L"/fault/chunked", kLongerBytes, 0},
    {"CloseDelimited", L"/fault/no-length", kLongerBytes, 0},
    // Past the 10 MiB the WinINet transfer assumes for a body of no length.
    {"ChunkedPastTenMebibytes", L"/fault/chunked", 12 * kMiB, 0},
    // The HEAD's size bounds the body, but the reply itself states none.
    {"ChunkedOfTheAnnouncedSize", kAnnounce + L"/fault/chunked", kAnnouncedBytes, 0},
};

class GameRoadShownTotalTest : public GameRoadTest, public ::testing::WithParamInterface<ShownTotalRow> {};

TEST_P(GameRoadShownTotalTest, ThePageIsToldTheBodysOwnTotalOrNone)
{
    const ShownTotalRow& row = GetParam();
    const GameInfo game = gametest::standinGame(
        gametest::kApkName, row.faults + test_support::generatedPath(row.served, 4243) + L"/a.apk",
        L"com.vantor.standin.apk", L"", false);
    gametest::FolderDriveProbe probe(folder.path(), 2 * kGiB);
    installer->setStorageProbe(probe);
    const ULONGLONG started = ::GetTickCount64();
    ASSERT_TRUE(runRoad({game}));
    const ULONGLONG tookMs = ::GetTickCount64() - started;

    EXPECT_EQ(sink.events.back(), L"finished com.vantor.standin.apk 0 0");
    ASSERT_FALSE(sink.progress.empty());
    // At most one report a second, and one more for a last block that is known as such.
    EXPECT_LE(sink.progress.size(), static_cast<size_t>(tookMs / 1000 + 2));
    for (const gametest::ProgressReport& report : sink.progress) {
        EXPECT_EQ(report.total, row.shownTotal) << report.received;
        EXPECT_LE(static_cast<std::uint64_t>(report.received), row.served);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GameRoadShownTotalTest, ::testing::ValuesIn(kShownTotalRows),
                         [](const ::testing::TestParamInfo<ShownTotalRow>& info) { return info.param.name; });

}  // namespace
