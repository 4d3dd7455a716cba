#include "tests/downloader/engine/support/segmented_download_run.h"
#include "tests/support/standin.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

namespace {

using test_support::generatedPath;
using test_support::standinUrl;

constexpr std::uint64_t kSize = 3 * 1024 * 1024 + 17;
constexpr std::uint64_t kSeed = 91;
constexpr int kParts = 3;
// Every part request and the one stream after it, with their retries, meet
// the fault; the size probe (no Range) does not.
constexpr int kFaultyRanges = 99;
// Parts held by a body they never read would keep the download waiting
// for them at least this long.
constexpr ULONGLONG kPartWaitLimitMs = 40000;

// A reply a part gives up on with its body unread, a body that never ends.
struct UnreadBodyRow {
    const char* name;
    const wchar_t* fault;
    int errorCode;
    int errorDetail;
};

const UnreadBodyRow kUnreadBodyRows[] = {
    // Range ignored: a 200 that goes on until the client hangs up.
    {"RangeIgnoredEndless", L"/fault/endless", -13, 200},
    {"RangeIgnoredEndlessDeclared", L"/fault/endless-declared", -13, 200},
    // The endless body is a redirect's; the target then answers 503.
    {"RedirectWithEndlessBody", L"/fault/redirect-endless", -9, 503},
};

void PrintTo(const UnreadBodyRow& row, std::ostream* out)
{
    *out << row.name;
}

class KQMulUnreadBody : public ::testing::TestWithParam<UnreadBodyRow> {};

TEST_P(KQMulUnreadBody, PartsFailWithoutWaitingForTheBody)
{
    const UnreadBodyRow& row = GetParam();
    testsupport::ScratchFolder folder;
    testsupport::FakeDownloadHost host(kParts);
    testsupport::SegmentedRun run;
    run.url = standinUrl(L"/fault/flaky-range/" + std::to_wstring(kFaultyRanges) + L"/" +
                         test_support::standinToken() + row.fault + generatedPath(kSize, kSeed));
    run.target = folder.pathOf(L"package.exe");
    run.partWaitLimitMs = kPartWaitLimitMs;
    run.timeoutMs = 2 * kPartWaitLimitMs;

    const ULONGLONG started = ::GetTickCount64();
    const testsupport::SegmentedOutcome outcome = testsupport::runSegmented(host, run);
    const ULONGLONG took = ::GetTickCount64() - started;

    ASSERT_TRUE(outcome.finished);
    EXPECT_LT(took, kPartWaitLimitMs) << "a part thread was held";
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.errorCode, row.errorCode);
    EXPECT_EQ(outcome.errorDetail, row.errorDetail);
    EXPECT_FALSE(testsupport::fileExists(run.target));
}

std::string rowName(const ::testing::TestParamInfo<UnreadBodyRow>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Replies, KQMulUnreadBody, ::testing::ValuesIn(kUnreadBodyRows), rowName);

}  // namespace
