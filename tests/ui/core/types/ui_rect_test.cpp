/*
 * Checks the rectangle and size types as thin layers over the Win32 RECT and SIZE: same byte size,
 * plain edge arithmetic, and no normalising of inverted or empty rectangles. Expected edges are
 * compared one by one through expectRect.
 */
#include "ui/core/types/ui_rect.h"

#include <gtest/gtest.h>

using SkinUI::CUIRect;
using SkinUI::CUISize;

namespace {

static_assert(sizeof(CUIRect) == sizeof(RECT), "a plain RECT");
static_assert(sizeof(CUISize) == sizeof(SIZE), "a plain SIZE");

// Taking a RECT lets the check read the edges as Win32 code would see them.
void expectRect(const RECT& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(right, r.right);
    EXPECT_EQ(bottom, r.bottom);
}

TEST(CUIRect, ConstructionAndSize) {
    expectRect(CUIRect(), 0, 0, 0, 0);
    const CUIRect r(10, 20, 110, 70);
    expectRect(r, 10, 20, 110, 70);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(50, r.Height());
    const RECT raw = {-5, -6, -1, 2};
    const CUIRect fromRaw(raw);
    expectRect(fromRaw, -5, -6, -1, 2);
    EXPECT_EQ(4, fromRaw.Width());
    EXPECT_EQ(-3, CUIRect(5, 0, 2, 0).Width());  // inverted rectangles are not normalised
}

TEST(CUIRect, MoveByAndMoveToOrigin) {
    CUIRect r(10, 20, 110, 70);
    // Both edges of an axis shift alike: 10 - 15 = -5 and 110 - 15 = 95, so the width stays 100.
    r.MoveBy(-15, 5);
    expectRect(r, -5, 25, 95, 75);
    r.MoveToOrigin();
    expectRect(r, 0, 0, 100, 50);
}

TEST(CUIRect, JoinTakesTheOuterEdgesWithoutSpecialCases) {
    struct Row {
        RECT first;
        RECT second;
        RECT joined;
    };
    // The first two rows swap their operands, since the order must not matter. In the last, the
    // empty rectangle at the origin still counts: the top stays 0, not 3.
    const Row rows[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}},
        {{5, 5, 20, 20}, {0, 0, 10, 10}, {0, 0, 20, 20}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
        // An empty rectangle at 50,50 still stretches the result.
        {{0, 0, 10, 10}, {50, 50, 50, 50}, {0, 0, 50, 50}},
        {{0, 0, 0, 0}, {-4, 3, 8, 9}, {-4, 0, 8, 9}},
    };
    for (const Row& row : rows) {
        CUIRect r(row.first);
        r.Join(row.second);
        expectRect(r, row.joined.left, row.joined.top, row.joined.right, row.joined.bottom);
    }
}

TEST(CUISize, HoldsBothExtents) {
    const CUISize s(640, -480);
    EXPECT_EQ(640, s.cx);
    EXPECT_EQ(-480, s.cy);
    // Binding to a SIZE reference shows the object can be passed where Win32 expects one.
    const SIZE& raw = s;
    EXPECT_EQ(640, raw.cx);
}

}  // namespace
