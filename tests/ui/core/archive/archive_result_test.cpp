#include "ui/core/archive/archive_result.h"

#include <gtest/gtest.h>

namespace {

TEST(MapArchiveResult, FollowsTheResultTable)
{
    // The archive library's code and our result; its CRC code (3) maps to
    // 1005 although it comes before "unsupported" (4 -> 1003).
    const int table[][2] = {{0, 0},     {1, 1001},  {2, 1002},  {3, 1005},  {4, 1003},  {5, 1004},
                            {6, 1006},  {7, 1007},  {8, 1008},  {9, 1009},  {10, 1010}, {11, 1011},
                            {12, 1012}, {16, 1013}, {17, 1014}, {13, 1000}, {-1, 1000}, {99, 1000}};
    for (const auto& row : table) {
        EXPECT_EQ(SkinUI::MapArchiveResult(row[0]), row[1]) << row[0];
    }
}

}  // namespace
