/*
 * Checks the separator's geometry as plain functions on rectangles, with no control or window
 * involved. One table covers where the band lies for a given axis and signed size. The other
 * replays whole drags: mouse positions are fed in one after another, and the last point and the
 * bounds carry over from step to step. A wrong result early in a drag therefore makes the later
 * steps of that drag fail too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rect_compare.h"
#include "ui/core/layout/separator_drag.h"

using SkinUI::DragSeparator;
using SkinUI::LayoutAxis;
using SkinUI::SeparatorBand;
using SkinUI::SeparatorLimits;
using testing_support::SameRect;

namespace {

struct BandCase {
    LayoutAxis axis;
    int size;
    RECT expected;
};

// A positive size measures back from the bottom or right edge, a negative one forward from the top
// or left: 220 - 4 = 216 against 20 + 4 = 24. The limit differs by axis, as 500 is cut to the
// rectangle vertically but reaches 110 - 500 = -390 horizontally.
TEST(SeparatorBand, LiesOnTheEdgeTheSizeNames)
{
    const RECT rect = {10, 20, 110, 220};
    const BandCase cases[] = {
        {LayoutAxis::Vertical, 4, {10, 216, 110, 220}},
        {LayoutAxis::Vertical, -4, {10, 20, 110, 24}},
        {LayoutAxis::Vertical, 500, {10, 20, 110, 220}},   // never beyond the rectangle
        {LayoutAxis::Vertical, -500, {10, 20, 110, 220}},
        {LayoutAxis::Horizontal, 4, {106, 20, 110, 220}},
        {LayoutAxis::Horizontal, -4, {10, 20, 14, 220}},
        {LayoutAxis::Horizontal, 500, {-390, 20, 110, 220}},  // the horizontal band has no limit
        {LayoutAxis::Horizontal, -500, {10, 20, 510, 220}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.axis)) + " size " + std::to_string(c.size));
        EXPECT_PRED2(SameRect, SeparatorBand(c.axis, c.size, rect), c.expected);
    }
}

// The edges are the state after the move, so a step that does not move repeats the pair of the
// step before it.
struct Step {
    int at;          // the mouse coordinate along the axis
    bool moves;      // whether the edge follows
    int low, high;   // the edges along the axis afterwards
};

struct DragCase {
    const char* name;
    LayoutAxis axis;
    int size;
    SeparatorLimits limits;
    int start;  // where the button went down
    std::vector<Step> steps;
};

// The layout spans 0..200 along the axis and 0..100 across it.
const DragCase kDrags[] = {
    {"bottom separator: down moves wait until the mouse is the band's size past the edge",
     LayoutAxis::Vertical, 4, {0, 9999}, 198,
     {{203, false, 0, 200}, {210, true, 0, 207}, {215, true, 0, 212}, {213, false, 0, 212}, {205, true, 0, 204}}},
    {"bottom separator with minimum 100: never shorter than 100",
     LayoutAxis::Vertical, 4, {100, 9999}, 198,
     {{150, true, 0, 152}, {90, true, 0, 100}, {60, false, 0, 100}, {40, false, 0, 100}}},
    {"bottom separator with maximum 230: stops at 230",
     LayoutAxis::Vertical, 4, {0, 230}, 198,
     {{210, true, 0, 212}, {260, true, 0, 230}, {280, false, 0, 230}}},
    {"top separator: the top edge moves; up moves wait until the mouse is above top - size",
     LayoutAxis::Vertical, -4, {0, 9999}, 2,
     {{30, true, 28, 200}, {26, false, 28, 200}, {10, true, 12, 200}, {5, true, 7, 200}, {6, false, 7, 200}}},
    {"top separator with minimum 150",
     LayoutAxis::Vertical, -4, {150, 9999}, 2,
     {{40, true, 38, 200}, {90, true, 50, 200}, {95, false, 50, 200}}},
    {"right separator within 190..220: moves wait while the mouse is outside the band",
     LayoutAxis::Horizontal, 4, {190, 220}, 198,
     {{199, true, 0, 201}, {230, true, 0, 220}, {240, false, 0, 220}, {235, false, 0, 220},
      {150, true, 0, 190}, {160, false, 0, 190}, {188, true, 0, 218}}},
    {"left separator with minimum 170: the left edge moves",
     LayoutAxis::Horizontal, -4, {170, 9999}, 2,
     {{12, true, 10, 200}, {40, true, 30, 200}, {50, false, 30, 200}, {45, false, 30, 200},
      {20, true, 5, 200}, {10, false, 5, 200}}},
};

TEST(SeparatorDrag, MovesTheEdgeWithinTheLimits)
{
    for (const DragCase& c : kDrags) {
        SCOPED_TRACE(c.name);
        const bool vertical = c.axis == LayoutAxis::Vertical;
        // Both are made anew for each drag, so the cases do not depend on their order in the
        // table.
        RECT bounds = vertical ? RECT{0, 0, 100, 200} : RECT{0, 0, 200, 100};
        POINT last = vertical ? POINT{50, c.start} : POINT{c.start, 50};
        for (const Step& step : c.steps) {
            SCOPED_TRACE("mouse at " + std::to_string(step.at));
            const POINT point = vertical ? POINT{50, step.at} : POINT{step.at, 50};
            // The call updates the last point and the bounds in place. In the first drag the
            // bottom stays at 200 for 203, then 210 moves it by 210 - 203 = 7 to 207.
            EXPECT_EQ(DragSeparator(c.axis, c.size, c.limits, last, point, bounds), step.moves);
            // The last point follows the mouse even when the edge stays. Without that, the
            // movement of a refused step would be added to the next one: 210 would give 212
            // instead of 207.
            EXPECT_EQ(last.x, point.x);
            EXPECT_EQ(last.y, point.y);
            EXPECT_EQ(vertical ? bounds.top : bounds.left, step.low);
            EXPECT_EQ(vertical ? bounds.bottom : bounds.right, step.high);
            // The extent across the axis must stay 100, since a drag changes one edge along the
            // axis.
            EXPECT_EQ(vertical ? bounds.right - bounds.left : bounds.bottom - bounds.top, 100);
        }
    }
}

}  // namespace
