/*
 * Covers the decisions around fetching the package: whether a cached copy may be used, which
 * routes are tried in which order, when trying stops, and what progress and failure text is shown.
 * The route tests feed the list from packageAttempts to runPackageAttempts, with lambdas in place
 * of the real download and the quit check, so no network is needed.
 */
#include "downloader/engine/download/package_download.h"

#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The name is appended without a separator, so getModuleDir has to return a path that ends in one.
std::wstring fixture(const wchar_t* name)
{
    return utility::ufile::getModuleDir() + name;
}

TEST(PackageDownload, SignedCacheIsReusedAnythingElseDeleted)
{
    struct Row {
        const wchar_t* source;
        bool reused;
    };
    const Row rows[] = {
        {L"package-signed.exe", true},
        {L"vantor_test_peer.exe", false},
        {L"package-no-signer-cert.exe", false},
        {L"package-tampered.exe", false},
        {L"package-other-name.exe", false},
        {L"package-untrusted-root.exe", false},
        {L"package-self-signed.exe", false},
    };
    for (const Row& row : rows) {
        testsupport::ScratchFolder folder;
        const std::wstring package = folder.pathOf(L"kqinst9.0.0.1.exe");
        // Works on a copy because reuseCachedPackage deletes a file it refuses; run on the fixture
        // itself, it would destroy it for other tests.
        ASSERT_TRUE(::CopyFileW(fixture(row.source).c_str(), package.c_str(), FALSE)) << row.source;
        EXPECT_EQ(engine::reuseCachedPackage(package), row.reused) << row.source;
        EXPECT_EQ(utility::ufile::isExist(package), row.reused) << row.source;
    }
    testsupport::ScratchFolder empty;
    EXPECT_FALSE(engine::reuseCachedPackage(empty.pathOf(L"none.exe")));
}

TEST(PackageDownload, AttemptsGoWinInetThenCurlOverBothUrls)
{
    // The order is both URLs over WinInet first, then both over curl: u, s, u, s.
    const std::vector<engine::PackageAttempt> attempts = engine::packageAttempts(L"u", L"s", L"9.0");
    ASSERT_EQ(attempts.size(), 4u);
    EXPECT_FALSE(attempts[0].curl);
    EXPECT_EQ(attempts[0].url, L"u");
    EXPECT_TRUE(attempts[0].keepCache);
    EXPECT_FALSE(attempts[1].curl);
    EXPECT_EQ(attempts[1].url, L"s");
    EXPECT_TRUE(attempts[1].keepCache);
    EXPECT_TRUE(attempts[2].curl);
    EXPECT_EQ(attempts[2].url, L"u");
    EXPECT_TRUE(attempts[3].curl);
    EXPECT_EQ(attempts[3].url, L"s");
    // Without a version the first attempt must not keep its cache.
    EXPECT_FALSE(engine::packageAttempts(L"u", L"s", L"")[0].keepCache);
}

TEST(PackageDownload, EachRouteFailingInTurnReachesTheFourth)
{
    const std::vector<engine::PackageAttempt> attempts = engine::packageAttempts(L"u", L"s", L"9.0");
    for (int succeeding = 0; succeeding <= 4; ++succeeding) {
        int tried = 0;
        // The lambda compares before it counts, so succeeding = 2 fails calls 0 and 1, succeeds on
        // call 2 and leaves tried at 3. With 4, no call succeeds and all four attempts are used
        // up.
        const bool ok = engine::runPackageAttempts(
            attempts, [&](const engine::PackageAttempt&) { return tried++ == succeeding; }, [] { return false; });
        EXPECT_EQ(ok, succeeding < 4);
        EXPECT_EQ(tried, succeeding < 4 ? succeeding + 1 : 4);
    }
}

TEST(PackageDownload, QuitAfterAFailureStartsNoFurtherAttempt)
{
    const std::vector<engine::PackageAttempt> attempts = engine::packageAttempts(L"u", L"s", L"9.0");
    for (int quitAfter = 1; quitAfter <= 3; ++quitAfter) {
        int tried = 0;
        // Quit turns true only once quitAfter attempts have failed, so the count shows that it is
        // asked again before the next attempt starts.
        EXPECT_FALSE(engine::runPackageAttempts(
            attempts, [&](const engine::PackageAttempt&) { ++tried; return false; },
            [&] { return tried >= quitAfter; }));
        EXPECT_EQ(tried, quitAfter);
    }
}

TEST(PackageDownload, ProgressWithoutTotal)
{
    struct Row {
        std::int64_t received;
        std::int64_t total;
        int percent;
        std::int64_t shownTotal;
    };
    // With an unknown total (-1) a total of 300000000 is assumed. Once the received bytes reach
    // it, the total becomes received + 1024, which holds the percentage at 99: 400000000 of
    // 400001024. A total of 0 gives 0 percent, with no division by it.
    const Row rows[] = {
        {150000000, -1, 50, 300000000},
        {400000000, -1, 99, 400001024},
        {300000000, -1, 99, 300001024},
        {0, -1, 0, 300000000},
        {512, 1024, 50, 1024},
        {1024, 1024, 100, 1024},
        {10, 0, 0, 0},
    };
    for (const Row& row : rows) {
        const engine::ProgressFigures figures = engine::progressFigures(row.received, row.total);
        EXPECT_EQ(figures.percent, row.percent) << row.received;
        EXPECT_EQ(figures.total, row.shownTotal) << row.received;
    }
    EXPECT_EQ(engine::downloadFailReason(0, 0), L"0_0");
    EXPECT_EQ(engine::downloadFailReason(-3, 12029), L"-3_12029");
}

}  // namespace
