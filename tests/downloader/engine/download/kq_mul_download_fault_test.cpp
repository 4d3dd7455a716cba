#include "downloader/engine/download/kq_mul_http_downloader.h"
#include "downloader/engine/download/kq_mul_part_file.h"
#include "utility/net/internet_handle_closer.h"
#include "tests/downloader/engine/support/segmented_download_run.h"
#include "tests/support/standin.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

namespace {

using testsupport::SegmentedRoute;
using test_support::generatedPath;
using test_support::standinUrl;

// Over 1 MiB (the libcurl route's floor) and not a multiple of the parts.
constexpr std::uint64_t kFaultSize = 3 * 1024 * 1024 + 17;
constexpr std::uint64_t kFaultSeed = 57;
constexpr int kParts = 3;
constexpr int kUntouched = 12345;

// Either the exact package or a failure; never a file that is neither.
struct FaultRow {
    const char* name;
    const wchar_t* fault;  // prefix before the content path; "{key}" becomes a key of this test
    bool succeeds;
    // Expected outputs on failure per route; kUntouched when the probe
    // refused the size, 0 for "any code".
    int wininetCode;
    int wininetDetail;
    int curlCode;
    int curlDetail;
};

const FaultRow kFaultRows[] = {
    {"Plain", L"", true, 0, 0, 0, 0},
    {"DropAfterStart", L"/fault/drop-after/0", false, 0, 0, 0, 0},
    {"DropMidPart", L"/fault/drop-after/100000", false, 0, 0, 0, 0},
    {"ShortBody", L"/fault/short-body/1000", false, 0, 0, 0, 0},
    {"LengthTooLong", L"/fault/wrong-length/1", false, -13, 206, -104, 206},
    {"LengthTooShort", L"/fault/wrong-length/-1000", false, -13, 206, -104, 206},
    // A server that ignores ranges sends the whole file to every part: the
    // route takes it in one stream instead.
    {"RangeIgnored", L"/fault/full-200", true, 0, 0, 0, 0},
    // Redirects: a few are followed; a loop ends the probe (WinINet: -2 with
    // ERROR_HTTP_REDIRECT_FAILED) instead of holding the route.
    {"Redirected", L"/fault/redirect/5", true, 0, 0, 0, 0},
    {"RedirectLoop", L"/fault/redirect-loop", false, -2, 12156, kUntouched, kUntouched},
    // A reply without end has no size to split, and 1 TiB is no package.
    {"Endless", L"/fault/endless", false, kUntouched, kUntouched, kUntouched, kUntouched},
    {"EndlessDeclared", L"/fault/endless-declared", false, kUntouched, kUntouched, kUntouched, kUntouched},
    {"SlowHeaders", L"/fault/slow/300", true, 0, 0, 0, 0},
    {"Paced", L"/fault/rate/2000000", true, 0, 0, 0, 0},
    {"NotFound", L"/fault/status/404", false, -9, 404, kUntouched, kUntouched},
    {"Unavailable", L"/fault/status/503", false, -9, 503, kUntouched, kUntouched},
    // One part fails once; its retry succeeds.
    {"OneRangeFailsOnce", L"/fault/flaky-range/1/{key}", true, 0, 0, 0, 0},
    {"OneRangeCutOnce", L"/fault/flaky-range/1/{key}/fault/drop-after/5000", true, 0, 0, 0, 0},
    // Every part fails once and two of the retries fail again.
    {"RetriesFailToo", L"/fault/flaky-range/5/{key}", false, -9, 503, -103, 503},
    // The size probe itself meets the failure.
    {"ProbeFails", L"/fault/flaky/1/{key}", false, 0, 0, kUntouched, kUntouched},
};

void PrintTo(const FaultRow& row, std::ostream* out)
{
    *out << row.name;
}

class KQMulDownloadFault : public ::testing::TestWithParam<std::tuple<SegmentedRoute, FaultRow>> {};

std::wstring withKey(std::wstring fault, const std::wstring& key)
{
    const size_t at = fault.find(L"{key}");
    if (at != std::wstring::npos) {
        fault.replace(at, 5, key);
    }
    return fault;
}

TEST_P(KQMulDownloadFault, GivesThePackageOrAFailure)
{
    const SegmentedRoute route = std::get<0>(GetParam());
    const FaultRow& row = std::get<1>(GetParam());
    testsupport::ScratchFolder folder;
    testsupport::FakeDownloadHost host(kParts);
    testsupport::SegmentedRun run;
    run.route = route;
    // The test's name holds the route and the row: a key of its own.
    const std::wstring key = test_support::standinToken();
    run.url = standinUrl(withKey(row.fault, key) + generatedPath(kFaultSize, kFaultSeed));
    run.target = folder.pathOf(L"package.exe");

    const testsupport::SegmentedOutcome outcome = testsupport::runSegmented(host, run);
    ASSERT_TRUE(outcome.finished);
    ASSERT_EQ(outcome.result, row.succeeds) << "code " << outcome.errorCode << " detail " << outcome.errorDetail;
    if (row.succeeds) {
        EXPECT_TRUE(testsupport::holdsGeneratedBytes(run.target, kFaultSize, kFaultSeed));
        for (int i = 0; i < kParts; ++i) {
            EXPECT_FALSE(testsupport::fileExists(kqMulPartPath(run.target, i))) << "part " << i << " left behind";
        }
    } else {
        EXPECT_FALSE(testsupport::fileExists(run.target)) << "a failed download left a package behind";
        const int code = route == SegmentedRoute::WinInet ? row.wininetCode : row.curlCode;
        const int detail = route == SegmentedRoute::WinInet ? row.wininetDetail : row.curlDetail;
        if (code != 0) {
            EXPECT_EQ(outcome.errorCode, code);
            EXPECT_EQ(outcome.errorDetail, detail);
        }
    }
    for (const testsupport::ProgressReport& report : outcome.reports) {
        EXPECT_LE(report.percent, 100);
        EXPECT_GE(report.percent, 0);
        EXPECT_LE(report.received, report.total);
        EXPECT_EQ(report.thread, ::GetCurrentThreadId()) << "progress off the UI thread";
    }
    EXPECT_EQ(outcome.lateReports, 0);
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<SegmentedRoute, FaultRow>>& info)
{
    return std::string(testsupport::routeName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

// A size probe that runs into a redirect loop leaves ten redirects' handles
// to be closed. However late they are closed, the probe after it keeps its
// own handles, whichever values they were given.
TEST(KQMulSizeProbe, ProbeAfterARedirectLoopKeepsItsHandlesHoweverLateTheLoopIsClosed)
{
    const std::wstring looping = standinUrl(L"/fault/redirect-loop" + generatedPath(kFaultSize, kFaultSeed));
    // Its reply comes after half a second, with its handles open meanwhile.
    const std::wstring slow = standinUrl(L"/fault/slow/500" + generatedPath(kFaultSize, kFaultSeed));
    constexpr DWORD kSlowProbeUnderWayMs = 200;
    auto hold = std::make_unique<utility::InternetHandleCloserHold>();
    std::uint64_t size = 0;
    int code = 0;
    int detail = 0;
    ASSERT_FALSE(KQMulHttpDownloader::getFileSize(looping, &size, &code, &detail, nullptr));
    EXPECT_EQ(detail, 12156) << "the loop did not end at the redirect bound";

    bool answered = false;
    std::uint64_t slowSize = 0;
    int slowCode = 0;
    int slowDetail = 0;
    std::thread probe(
        [&] { answered = KQMulHttpDownloader::getFileSize(slow, &slowSize, &slowCode, &slowDetail, nullptr); });
    ::Sleep(kSlowProbeUnderWayMs);
    hold.reset();
    probe.join();
    EXPECT_TRUE(answered) << "code " << slowCode << " detail " << slowDetail;
    EXPECT_EQ(slowSize, kFaultSize);
}

INSTANTIATE_TEST_SUITE_P(Modes, KQMulDownloadFault,
                         ::testing::Combine(::testing::Values(SegmentedRoute::WinInet, SegmentedRoute::Curl),
                                            ::testing::ValuesIn(kFaultRows)),
                         rowName);

}  // namespace
