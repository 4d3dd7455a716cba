// The body's reads skip asking what has arrived only while a window of the
// body shows that such a read fills well within its budget.
#include "utility/net/body_read_planner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using utility::BodyReadPlanner;

// Reads of `count` bytes every `everyMs`, from `fromMs` until `untilMs`.
struct Arrivals {
    DWORD count;
    double everyMs;
    double fromMs;
    double untilMs;
};

struct PlannerCase {
    const char* name;
    std::vector<Arrivals> arrivals;
    DWORD expected;  // readWithoutAsking() after the last read
};

std::ostream& operator<<(std::ostream& out, const PlannerCase& row)
{
    return out << row.name;
}

class BodyReadPlannerTest : public testing::TestWithParam<PlannerCase> {};

TEST_P(BodyReadPlannerTest, ReadsWithoutAskingOnlyWhatTheLastWindowFillsWithinTheBudget)
{
    BodyReadPlanner planner(0.0);
    for (const Arrivals& run : GetParam().arrivals) {
        for (double at = run.fromMs + run.everyMs; at <= run.untilMs; at += run.everyMs) {
            planner.recordRead(run.count, at);
        }
    }
    EXPECT_EQ(planner.readWithoutAsking(), GetParam().expected);
}

constexpr DWORD kMax = BodyReadPlanner::kMaxReadBytes;

INSTANTIATE_TEST_SUITE_P(
    Arrivals, BodyReadPlannerTest,
    testing::Values(
        // Whatever came with the headers in no time is no rate yet.
        PlannerCase{"BurstBeforeTheFirstWindowEnds", {{8192, 0.01, 0.0, 50.0}}, 0},
        // The stand-in's paced reply: 1000 bytes every 50 ms.
        PlannerCase{"SlowPacedReply", {{1000, 50.0, 0.0, 1000.0}}, 0},
        // 1 MB/s: 50 ms bring 50000 bytes.
        PlannerCase{"ModerateRateReadsWhatTheBudgetBrings", {{10000, 10.0, 0.0, 200.0}}, 50000},
        // 640 kB/s: 32000 bytes in 50 ms, below the size worth not asking for.
        PlannerCase{"RateJustBelowTheAskedReadSize", {{6400, 10.0, 0.0, 200.0}}, 0},
        PlannerCase{"FastLoopbackIsCapped", {{262144, 0.3, 0.0, 150.0}}, kMax},
        // One burst, then a long wait: the window's rate counts the wait.
        PlannerCase{"BurstThenSilence", {{262144, 0.3, 0.0, 0.3}, {8192, 3000.0, 3.0, 3003.0}}, 0},
        // A fast body that slows down asks again once a slow window ends.
        PlannerCase{"FastThenSlow", {{262144, 0.3, 0.0, 150.0}, {1000, 50.0, 150.0, 400.0}}, 0},
        PlannerCase{"SlowThenFast", {{1000, 50.0, 0.0, 200.0}, {262144, 0.3, 200.0, 400.0}}, kMax}),
    [](const testing::TestParamInfo<PlannerCase>& info) { return std::string(info.param.name); });

}  // namespace
