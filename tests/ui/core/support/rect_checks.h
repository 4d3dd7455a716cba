/*
 * Compares two rectangles or two sizes field by field with non-fatal expectations, so a single
 * call reports each differing edge or extent and the test continues.
 */
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

namespace testing_support {

inline void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

inline void ExpectSize(SIZE expected, SIZE actual)
{
    EXPECT_EQ(expected.cx, actual.cx);
    EXPECT_EQ(expected.cy, actual.cy);
}

}  // namespace testing_support
