/*
 * Checks the tile arithmetic without any control: PlanTileGrid turns a frame and a count of shown
 * children into columns, spacing and needed size, and PlaceTileChild turns that grid and a child's
 * index into a rectangle. Two tables hold the cases for the plan and for alignment within one
 * cell, while the other tests follow hidden children and scrolling through both functions.
 */
#include <gtest/gtest.h>

#include "support/rect_compare.h"
#include "ui/core/layout/tile_plan.h"

using SkinUI::LayoutScrollState;
using SkinUI::PlaceTileChild;
using SkinUI::PlanTileGrid;
using SkinUI::TileFrame;
using SkinUI::TileGrid;
using testing_support::SameRect;

namespace {

// A columns value of 0 lets the width decide the count, and a columnSpacing of 0 spreads the free
// width between the columns.
TileFrame Frame(int width, SIZE item, int columns = 0, int columnSpacing = 0)
{
    TileFrame frame;
    frame.content = RECT{0, 0, width, 400};
    frame.itemSize = item;
    frame.columns = columns;
    frame.columnSpacing = columnSpacing;
    return frame;
}

struct GridCase {
    const char* name;
    TileFrame frame;
    int laidOut;
    int columns;
    int spacing;
    // When the width decides the columns, the needed width is the layout's own, or one item's if
    // that is larger, so 250 stays 250 even with a spacing of 2. With fixed columns only those in
    // use count: 2 children in 4 columns need 80 + 26 + 80 = 186.
    SIZE needed;
};

// A shown bar's range joins the width when fixed columns do not fit by themselves: (200 + 200 -
// 320) / 3 = 26, remainder dropped. At width 400 the range is left out, or the gap would be 280 /
// 3 = 93.
TileFrame WithHorzBar(TileFrame frame, LayoutScrollState bar)
{
    frame.horzBar = bar;
    return frame;
}

TileFrame WithRowSpacing(TileFrame frame, int spacing)
{
    frame.rowSpacing = spacing;
    return frame;
}

const GridCase kGrids[] = {
    {"as many columns as fit, the rest of the width spread between them", Frame(250, {80, 80}), 7, 3, 5, {250, 240}},
    {"six shown children need two rows", Frame(250, {80, 80}), 6, 3, 5, {250, 160}},
    {"row spacing lies between rows", WithRowSpacing(Frame(250, {80, 80}), 7), 7, 3, 5, {250, 254}},
    {"a given child spacing is kept", Frame(250, {80, 80}, 0, 2), 7, 3, 2, {250, 240}},
    {"items wider than the layout: one column as wide as an item", Frame(50, {80, 80}), 2, 1, 0, {80, 160}},
    {"a layout without width: one column", Frame(0, {80, 80}), 2, 1, 0, {80, 160}},
    {"four fixed columns spread the free width between them", Frame(400, {80, 80}, 4), 2, 4, 26, {186, 80}},
    {"four fixed columns and a given spacing", Frame(400, {80, 80}, 4, 7), 5, 4, 7, {341, 160}},
    {"one fixed column has no spacing", Frame(400, {80, 80}, 1, 7), 3, 1, 0, {80, 240}},
    {"fixed columns that do not fit get no spacing", Frame(200, {80, 80}, 4), 4, 4, 0, {320, 80}},
    {"a shown horizontal bar widens the room for the spacing",
     WithHorzBar(Frame(200, {80, 80}, 4), {true, 0, 200}), 4, 4, 26, {398, 80}},
    {"a shown horizontal bar but room enough: the layout's own width counts",
     WithHorzBar(Frame(400, {80, 80}, 4), {true, 0, 200}), 4, 4, 26, {398, 80}},
    // Items without width would divide by zero when counting the columns.
    {"items of zero width: one column", Frame(250, {0, 80}), 3, 1, 0, {250, 240}},
    {"items of negative width: one column", Frame(250, {-5, 80}), 3, 1, 0, {250, 240}},
};

TEST(TileGrid, CountsColumnsSpacingAndNeededSize)
{
    for (const GridCase& c : kGrids) {
        SCOPED_TRACE(c.name);
        const TileGrid grid = PlanTileGrid(c.frame, c.laidOut);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.columnSpacing, c.spacing);
        EXPECT_EQ(grid.needed.cx, c.needed.cx);
        EXPECT_EQ(grid.needed.cy, c.needed.cy);
    }
}

// With 7 children of which the third is hidden, the third cell stays empty
// and the seventh child sits in the third row, though the grid counts only
// two rows for the six shown.
TEST(TileGrid, HiddenChildrenKeepTheirCells)
{
    const TileFrame frame = Frame(250, {80, 80});
    const TileGrid grid = PlanTileGrid(frame, 6);
    EXPECT_EQ(grid.needed.cy, 160);
    const RECT none = {0, 0, 0, 0};
    const SIZE noLimit = {9999, 9999};
    EXPECT_PRED2(SameRect, PlaceTileChild(frame, grid, 1, none, noLimit), (RECT{85, 0, 165, 80}));
    EXPECT_PRED2(SameRect, PlaceTileChild(frame, grid, 3, none, noLimit), (RECT{0, 80, 80, 160}));
    // The cell follows from the index among all children: 6 / 3 is row 2, so the child starts at
    // 160, just where the planned height ends.
    EXPECT_PRED2(SameRect, PlaceTileChild(frame, grid, 6, none, noLimit), (RECT{0, 160, 80, 240}));
}

// Horizontal 0, 1, 2 mean left, centre, right, and vertical 0, 4, 8 mean top, centre, bottom.
// Centring a 40 x 20 child in the cell gives x 85 + 20 = 105 and y 30.
struct CellCase {
    const char* name;
    int horzAlign;
    int vertAlign;
    RECT margin;
    SIZE maximum;
    RECT expected;
};

// Cell of the second child in a 250-wide layout: x 85, y 0, 80 x 80.
const CellCase kCells[] = {
    {"fills the cell", 0, 0, {0, 0, 0, 0}, {9999, 9999}, {85, 0, 165, 80}},
    {"left and top, lowered to the maximum", 0, 0, {0, 0, 0, 0}, {40, 20}, {85, 0, 125, 20}},
    {"centred", 1, 4, {0, 0, 0, 0}, {40, 20}, {105, 30, 145, 50}},
    {"right and bottom", 2, 8, {0, 0, 0, 0}, {40, 20}, {125, 60, 165, 80}},
    {"margins shrink the child and move it in", 0, 0, {4, 6, 0, 0}, {9999, 9999}, {89, 6, 161, 74}},
    {"margins at the end", 2, 8, {0, 0, 4, 6}, {9999, 9999}, {89, 6, 161, 74}},
    {"margins wider than the cell leave no child", 0, 0, {50, 0, 50, 0}, {9999, 9999}, {135, 0, 35, 80}},
};

TEST(TileGrid, AlignsEachChildInItsCell)
{
    for (const CellCase& c : kCells) {
        SCOPED_TRACE(c.name);
        TileFrame frame = Frame(250, {80, 80});
        frame.horzAlign = c.horzAlign;
        frame.vertAlign = c.vertAlign;
        const TileGrid grid = PlanTileGrid(frame, 3);
        EXPECT_PRED2(SameRect, PlaceTileChild(frame, grid, 1, c.margin, c.maximum), c.expected);
    }
}

TEST(TileGrid, ScrolledCellsMoveByTheBarsValues)
{
    TileFrame frame = Frame(250, {80, 80});
    frame.content = RECT{10, 20, 260, 120};
    frame.horzBar = LayoutScrollState{true, 15, 100};
    frame.vertBar = LayoutScrollState{true, 30, 140};
    // Index 4 lands in column 1 of row 1 only with 3 columns, so the count must come from the 250
    // width alone: with the horizontal bar's range of 100 added, 350 would hold 4.
    const TileGrid grid = PlanTileGrid(frame, 9);
    EXPECT_PRED2(SameRect, PlaceTileChild(frame, grid, 4, RECT{0, 0, 0, 0}, SIZE{9999, 9999}),
                 (RECT{10 + 85 - 15, 20 + 80 - 30, 10 + 165 - 15, 20 + 160 - 30}));
}

}  // namespace
