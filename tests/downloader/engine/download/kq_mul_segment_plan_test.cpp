/*
 * Splits a file of a given size into byte ranges for parallel download. One test compares
 * planSegments with plans worked out by hand, the edge cases included; the other walks many small
 * plans and checks that the ranges join without gap or overlap.
 */
#include "downloader/engine/download/kq_mul_segment_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PlanRow {
    DWORD size;
    int count;
    std::vector<KQMulSegment> expected;
};

class KQMulSegmentPlan : public ::testing::TestWithParam<PlanRow> {};

TEST_P(KQMulSegmentPlan, SplitsIntoEqualPartsTheLastToTheEnd)
{
    const std::vector<KQMulSegment> plan = planSegments(GetParam().size, GetParam().count);
    // Must stop the test on a mismatch, because the loop indexes both lists by the plan's size.
    ASSERT_EQ(plan.size(), GetParam().expected.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].start, GetParam().expected[i].start) << "part " << i;
        EXPECT_EQ(plan[i].end, GetParam().expected[i].end) << "part " << i;
    }
}

// For 10 bytes in 3 parts the length is 10 / 3 = 3, and the last part takes the spare byte as 6 to
// 9. A count of 0 or below gives one part, and an empty file gives none. The largest DWORD size
// checks that the ends do not wrap.
INSTANTIATE_TEST_SUITE_P(
    Rows, KQMulSegmentPlan,
    ::testing::Values(PlanRow{10, 3, {{0, 2}, {3, 5}, {6, 9}}}, PlanRow{10, 1, {{0, 9}}},
                      // Fewer bytes than parts: one byte per part, no overlap.
                      PlanRow{2, 3, {{0, 0}, {1, 1}}}, PlanRow{1, 8, {{0, 0}}},
                      PlanRow{0, 3, {}}, PlanRow{7, 0, {{0, 6}}}, PlanRow{7, -2, {{0, 6}}},
                      PlanRow{0xFFFFFFFFu, 2, {{0, 0x7FFFFFFEu}, {0x7FFFFFFFu, 0xFFFFFFFEu}}}));

// Every byte belongs to exactly one part, for any size and count.
TEST(KQMulSegmentPlanCover, PartsCoverTheFileExactlyOnce)
{
    // Starts at 1, since a size of 0 has an empty plan.
    for (DWORD size = 1; size <= 40; ++size) {
        for (int count = 1; count <= 9; ++count) {
            const std::vector<KQMulSegment> plan = planSegments(size, count);
            DWORD next = 0;
            for (const KQMulSegment& part : plan) {
                ASSERT_EQ(part.start, next) << size << "/" << count;
                ASSERT_LE(part.start, part.end) << size << "/" << count;
                next = part.end + 1;
            }
            ASSERT_EQ(next, size) << size << "/" << count;
        }
    }
}

}  // namespace
