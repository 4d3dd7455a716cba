// A hostile edition version reaches the package path, the cached-package
// check, the thread-count cache and the segmented download's target: none of
// them writes, reads or deletes a file outside the install folder.
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/download/package_download.h"
#include "downloader/engine/download/segment_thread_count.h"
#include "tests/downloader/engine/support/segmented_download_run.h"
#include "tests/utility/support/folder_snapshot.h"
#include "tests/support/hostile_names.h"
#include "tests/support/standin.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/path_confinement.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::SegmentedRoute;

// What the system opens for a path built from a hostile text: it stops at the first NUL.
std::wstring openedPath(const std::wstring& path)
{
    return utility::ufile::resolveFullPath(path.substr(0, path.find(L'\0')));
}

// <scratch>\a\install, with victims in <scratch>\a, where "\..\..\<name>" plus
// a NUL after the package prefix leads.
class HostileVersion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(utility::ufile::makeDir(install));
        ASSERT_TRUE(testsupport::writeFileBytes(packageVictim, "not a signed package"));
        ASSERT_TRUE(::WritePrivateProfileStringW(L"setting", L"threadcount", L"7", cacheVictim.c_str()));
    }

    testsupport::ScratchFolder root;
    const std::wstring install = root.pathOf(L"a\\install");
    const std::wstring packageVictim = root.pathOf(L"a\\victim.exe");
    const std::wstring cacheVictim = root.pathOf(L"a\\victim.ini");
};

TEST_F(HostileVersion, CachedPackageCheckDeletesNothingOutside)
{
    ConfigImp config;
    const std::wstring version = testsupport::escapeTwoUp(L"victim.exe");
    // The fixture is sound: joined as it stands, the version names the victim.
    ASSERT_EQ(openedPath(install + L"\\kqinst_" + version + L".exe"), packageVictim);

    for (const testsupport::HostileName& row : testsupport::hostileFileNames()) {
        SCOPED_TRACE(row.label);
        const auto before = testsupport::snapshotFiles(root.path());
        EXPECT_FALSE(engine::reuseCachedPackage(config.getPackagePath(install, row.text)));
        EXPECT_EQ(testsupport::snapshotFiles(root.path()), before);
    }
    EXPECT_FALSE(engine::reuseCachedPackage(config.getPackagePath(install, version)));
    EXPECT_TRUE(utility::ufile::isExist(packageVictim));
}

TEST_F(HostileVersion, ThreadCountCacheStaysInTheInstallFolder)
{
    const std::wstring version = testsupport::escapeTwoUp(L"victim.ini");
    ASSERT_EQ(openedPath(install + L"\\th_count_" + version + L".ini"), cacheVictim);

    std::vector<testsupport::HostileName> rows = testsupport::hostileFileNames();
    rows.push_back({"victim", version});
    for (const testsupport::HostileName& row : rows) {
        SCOPED_TRACE(row.label);
        const auto before = testsupport::snapshotFiles(root.path());
        engine::SegmentThreadCount counts([] { return 4; });
        counts.setCacheLocation(install, row.text);
        // The victim's 7 is never read; the count is chosen afresh and kept for the run.
        EXPECT_EQ(counts.getThreadCount(), engine::SegmentThreadCount::kNoCount);
        EXPECT_EQ(counts.calcThreadCount(0), 2);
        EXPECT_EQ(testsupport::snapshotFiles(root.path()), before);
    }
}

TEST_F(HostileVersion, PlainVersionStillCachesTheCount)
{
    engine::SegmentThreadCount counts([] { return 4; });
    counts.setCacheLocation(install, L"9.0.0.1");
    EXPECT_EQ(counts.calcThreadCount(0), 2);
    EXPECT_TRUE(utility::ufile::isExist(install + L"\\th_count_9.0.0.1.ini"));
}

class HostileDownloadTarget : public ::testing::TestWithParam<SegmentedRoute> {};

// The segmented download removes its target and writes parts beside it: a
// target cut short by a NUL would name another file. The size passes both
// routes' smallest package, so the check is what refuses it.
TEST_P(HostileDownloadTarget, IsRefusedBeforeAnythingIsRemovedOrWritten)
{
    testsupport::ScratchFolder root;
    const std::wstring victim = root.pathOf(L"victim.exe");
    ASSERT_TRUE(testsupport::writeFileBytes(victim, "victim"));
    const auto before = testsupport::snapshotFiles(root.path());

    testsupport::FakeDownloadHost host(2);
    testsupport::SegmentedRun run;
    run.route = GetParam();
    run.url = test_support::standinUrl(test_support::generatedPath(2 * 1024 * 1024, 5));
    run.target = testsupport::withNul(victim, L"\\kqinst_.exe");
    const testsupport::SegmentedOutcome outcome = testsupport::runSegmented(host, run);
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(testsupport::snapshotFiles(root.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Routes, HostileDownloadTarget,
                         ::testing::Values(SegmentedRoute::WinInet, SegmentedRoute::Curl),
                         [](const ::testing::TestParamInfo<SegmentedRoute>& info) {
                             return std::string(testsupport::routeName(info.param));
                         });

}  // namespace
