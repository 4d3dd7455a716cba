#include "downloader/engine/transfer/kq_curl_progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
    double total;
    double received;
    DWORD now;
};

struct Report {
    int percent;
    double received;
    double total;
    bool operator==(const Report& other) const
    {
        return percent == other.percent && received == other.received && total == other.total;
    }
};

struct ProgressRow {
    const char* name;
    DWORD lastReportTick;
    std::vector<Call> calls;
    std::vector<Report> reports;
    DWORD lastTickAfter;
};

// Test lists show the row name instead of a byte dump.
void PrintTo(const ProgressRow& row, std::ostream* os)
{
    *os << row.name;
}

class CurlProgressRule : public ::testing::TestWithParam<ProgressRow> {};

TEST_P(CurlProgressRule, ReportsAtMostOncePerSecondAndNeverAHundred)
{
    const ProgressRow& row = GetParam();
    std::vector<Report> reports;
    engine::KQCurlProgress progress;
    progress.lastReportTick = row.lastReportTick;
    progress.function = [&reports](int percent, double received, double total) {
        reports.push_back(Report{percent, received, total});
    };
    for (const Call& call : row.calls) {
        engine::onCurlProgress(progress, call.total, call.received, call.now);
    }
    EXPECT_EQ(row.reports, reports);
    EXPECT_EQ(row.lastTickAfter, progress.lastReportTick);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurlProgressRule,
    ::testing::Values(
        // The first call with a known total reports at once.
        ProgressRow{"FirstCallReports", 0, {{1000, 250, 5000}}, {{25, 250, 1000}}, 5000},
        // libcurl gives 0 while the length is unknown: nothing, and the tick stays.
        ProgressRow{"UnknownTotalIsSilent", 0, {{0, 500, 5000}, {0.05, 500, 9000}}, {}, 0},
        // 1000 ms after the last report is still too soon; 1001 ms is not.
        ProgressRow{"OnePerSecond",
                    0,
                    {{1000, 100, 5000}, {1000, 200, 5500}, {1000, 300, 6000}, {1000, 400, 6001}},
                    {{10, 100, 1000}, {40, 400, 1000}},
                    6001},
        // The end of the transfer reports 99 at most.
        ProgressRow{"CompleteReportsNinetyNine", 0, {{1000, 1000, 5000}}, {{99, 1000, 1000}}, 5000},
        ProgressRow{"PercentIsTruncated", 0, {{3, 2, 5000}}, {{66, 2, 3}}, 5000},
        // The tick count wrapped around since the last report.
        ProgressRow{"WrappedTickCountsForward", 0xFFFFFF00u, {{1000, 500, 0x00000300u}}, {{50, 500, 1000}},
                    0x00000300u},
        ProgressRow{"WrappedTickWithinASecond", 0xFFFFFF00u, {{1000, 500, 0x00000100u}}, {}, 0xFFFFFF00u}),
    [](const ::testing::TestParamInfo<ProgressRow>& info) { return std::string(info.param.name); });

TEST(CurlProgressRuleEmpty, EmptyFunctionStillMovesTheTick)
{
    engine::KQCurlProgress progress;
    engine::onCurlProgress(progress, 1000, 10, 7000);
    EXPECT_EQ(7000u, progress.lastReportTick);
}

}  // namespace
