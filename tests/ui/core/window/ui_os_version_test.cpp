/*
 * Checks how CUIOsVersion decides whether the system is Windows 11. A scripted IOsVersionQueries
 * supplies the reported version, the NT major version and the build, so each table row can pose as
 * a different system. The fake also counts its reads, which shows when the build is consulted and
 * that an object computes its answer once. The last two tests use the real system instead of the
 * fake.
 */
#include "ui/core/window/ui_os_version.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace SkinUI {
namespace {

// The defaults pass the checks that precede the build, so a test changes just the values it is
// about.
class FakeVersionQueries final : public IOsVersionQueries {
public:
    bool versionReported = true;
    DWORD major = 6;
    DWORD minor = 2;
    bool ntReachable = true;
    DWORD ntMajor = 10;
    const wchar_t* build = L"19045";
    int buildReads = 0;
    int versionReads = 0;

    bool ReportedVersion(DWORD& outMajor, DWORD& outMinor) override
    {
        ++versionReads;
        outMajor = major;
        outMinor = minor;
        // The numbers are filled in even when this returns false, so GetVersionFails tests that
        // the result itself is obeyed.
        return versionReported;
    }
    bool NtMajorVersion(DWORD& outMajor) override
    {
        outMajor = ntMajor;
        return ntReachable;
    }
    CUIString CurrentBuild() override
    {
        ++buildReads;
        return CUIString(build);
    }
};

struct VersionCase {
    const char* name;
    bool versionReported;
    DWORD major;
    DWORD minor;
    bool ntReachable;
    DWORD ntMajor;
    const wchar_t* build;
    bool expectedWindows11;
    bool expectsBuildRead;
};

// Most rejecting rows below the build cases use 22631, a build that would give true if the failing
// check were skipped.
const VersionCase kVersionCases[] = {
    {"Windows10LastBuilds", true, 6, 2, true, 10, L"19045", false, true},
    {"HighestWindows10LikeBuild", true, 6, 2, true, 10, L"21999", false, true},
    {"FirstBuildAbove21999", true, 6, 2, true, 10, L"22000", true, true},
    {"Windows11Build", true, 6, 2, true, 10, L"22631", true, true},
    {"MissingCurrentBuild", true, 6, 2, true, 10, L"", false, true},
    {"NonNumericBuild", true, 6, 2, true, 10, L"abc", false, true},
    {"Windows7NeverReadsRegistry", true, 6, 1, true, 10, L"22631", false, false},
    {"Windows8Point1ReportsItself", true, 6, 3, true, 10, L"22631", false, false},
    {"GetVersionFails", false, 6, 2, true, 10, L"22631", false, false},
    {"NtdllUnreachable", true, 6, 2, false, 10, L"22631", false, false},
    {"NtMajorNot10", true, 6, 2, true, 6, L"22631", false, false},
};

TEST(UIOsVersionTest, DecidesWindows11FromVersionNtMajorAndBuild)
{
    for (const VersionCase& row : kVersionCases) {
        SCOPED_TRACE(row.name);
        FakeVersionQueries queries;
        queries.versionReported = row.versionReported;
        queries.major = row.major;
        queries.minor = row.minor;
        queries.ntReachable = row.ntReachable;
        queries.ntMajor = row.ntMajor;
        queries.build = row.build;
        CUIOsVersion version(queries);
        EXPECT_EQ(row.expectedWindows11, version.IsWindows11());
        EXPECT_EQ(row.expectsBuildRead ? 1 : 0, queries.buildReads);
    }
}

TEST(UIOsVersionTest, ComputesOncePerObject)
{
    FakeVersionQueries queries;
    queries.build = L"22631";
    CUIOsVersion version(queries);
    ASSERT_TRUE(version.IsWindows11());
    // These changes would give false if the queries were asked again.
    queries.build = L"19045";
    queries.minor = 1;
    EXPECT_TRUE(version.IsWindows11());
    EXPECT_EQ(1, queries.versionReads);

    // A negative answer must be kept as well, not only a positive one.
    FakeVersionQueries olderQueries;
    olderQueries.minor = 1;
    CUIOsVersion older(olderQueries);
    ASSERT_FALSE(older.IsWindows11());
    olderQueries.minor = 2;
    olderQueries.build = L"22631";
    EXPECT_FALSE(older.IsWindows11());
    EXPECT_EQ(1, olderQueries.versionReads);
}

TEST(UIOsVersionTest, ReadCurrentBuildMatchesTheRegistry)
{
    wchar_t expected[64] = {};
    DWORD size = sizeof(expected);
    const LSTATUS status = ::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                          L"CurrentBuild", RRF_RT_REG_SZ, nullptr, expected, &size);
    const CUIString build = CUIOsVersion::ReadCurrentBuild();
    // RegGetValueW counts bytes including the terminator, so 32 bytes hold 15 characters; "19045"
    // takes 12. A longer value is expected to come back empty.
    if (status == ERROR_SUCCESS && size <= 32) {
        EXPECT_STREQ(expected, build.GetData());
    } else {
        EXPECT_TRUE(build.IsEmptyText());
    }
}

TEST(UIOsVersionTest, SystemAnswerUnderWineIsNotWindows11)
{
    // Wine reports an older Windows than 11; the real queries must agree.
    EXPECT_FALSE(CUIOsVersion::Instance().IsWindows11());
}

}  // namespace
}  // namespace SkinUI
