/*
 * Holds the grid arithmetic, free of any control. PlanTileGrid settles the column count, the gap
 * between columns and the size needed, and PlaceTileChild uses that result to turn a list index
 * into a rectangle. The same frame must go to both, because the cell positions combine its item
 * size and row spacing with the planned column spacing.
 */
#include "ui/core/layout/tile_plan.h"

#include <algorithm>

namespace SkinUI {
namespace {

// The extent along one axis; PlaceTileChild computes one across and one down and joins them into a
// rectangle.
struct Span {
    int start;
    int end;
};

// A child of extent `size` with margins `before` and `after` in a cell of
// extent `cell` at `origin`: 0 at the start, 1 in the middle, 2 at the end.
Span AlignInCell(int origin, int cell, int size, int before, int after, int where)
{
    switch (where) {
    case 1:
        return Span{origin + (cell - size) / 2 + before, origin + (cell - size) / 2 + size - after};
    case 2:
        return Span{origin + cell - size + before, origin + cell - after};
    default:
        return Span{origin + before, origin + size - after};
    }
}

}  // namespace

TileGrid PlanTileGrid(const TileFrame& frame, int laidOutCount)
{
    TileGrid grid;
    const int width = RectWidth(frame.content);
    const int available = width + (frame.horzBar.shown ? frame.horzBar.range : 0);
    const int item = frame.itemSize.cx;
    const int n = laidOutCount;
    int spacing = frame.columnSpacing;

    if (frame.columns > 0) {
        const int c = frame.columns;
        grid.columns = c;
        // A single column has no gaps, and leaving here also keeps c - 1 from being a zero divisor
        // below.
        if (c < 2) {
            spacing = 0;
        } else if (spacing <= 0) {
            // If the columns fit the visible width, the gaps are spread over that width and not
            // over the scroll range. With width 300, range 100 and three items of 80, the spacing
            // is (300 - 240) / 2 = 30 instead of 80.
            const int room = frame.horzBar.shown && width >= c * item ? width : available;
            spacing = std::max((room - c * item) / (c - 1), 0);
        }
        grid.needed.cx = n < c ? spacing * (n - 1) + n * item : spacing * (c - 1) + c * item;
    } else {
        // With automatic columns the grid asks for just the content width, unless a single item is
        // wider than that.
        grid.needed.cx = width;
        if (item <= 0) {
            // Items without width fit any number of times: one column, and
            // no division by a zero width.
            grid.columns = 1;
        } else if (width < item) {
            grid.columns = 1;
            grid.needed.cx = item;
        } else {
            grid.columns = width / item;
        }
        if (grid.columns < 2) {
            spacing = 0;
        } else if (spacing < 1) {
            // The pixels left over go into the gaps: a width of 250 with items of 80 gives 3
            // columns, 10 pixels left and a spacing of 5.
            spacing = std::max((width % item) / (grid.columns - 1), 0);
        }
    }
    grid.columnSpacing = spacing;

    // Rounds up to whole rows: 7 children in 3 columns give 6 / 3 + 1 = 3. Every branch above
    // leaves at least one column, so the division is defined.
    const int rows = (n - 1) / grid.columns + 1;
    grid.needed.cy = rows * frame.itemSize.cy + (rows - 1) * frame.rowSpacing;
    return grid;
}

RECT PlaceTileChild(const TileFrame& frame, const TileGrid& grid, int index, const RECT& margin, SIZE maximum)
{
    const SIZE item = frame.itemSize;
    // With 3 columns, index 4 falls in column 1 of row 1. The scroll values are subtracted, so
    // cells move left and up as the bars advance.
    const int x = frame.content.left + (index % grid.columns) * (item.cx + grid.columnSpacing) -
                  (frame.horzBar.shown ? frame.horzBar.value : 0);
    const int y = frame.content.top + (index / grid.columns) * (item.cy + frame.rowSpacing) -
                  (frame.vertBar.shown ? frame.vertBar.value : 0);
    // The margins come off the cell first, then the maximum applies: 80 less 5 and 5 is 70, and a
    // maximum of 60 makes it 60. Margins larger than the cell give 0, not a negative size.
    const int w = std::max(std::min(static_cast<int>(item.cx - margin.left - margin.right), static_cast<int>(maximum.cx)), 0);
    const int h = std::max(std::min(static_cast<int>(item.cy - margin.top - margin.bottom), static_cast<int>(maximum.cy)), 0);
    const int horz = frame.horzAlign == 1 ? 1 : frame.horzAlign == 2 ? 2 : 0;
    const int vert = frame.vertAlign == 4 ? 1 : frame.vertAlign == 8 ? 2 : 0;
    const Span across = AlignInCell(x, item.cx, w, margin.left, margin.right, horz);
    const Span down = AlignInCell(y, item.cy, h, margin.top, margin.bottom, vert);
    return RECT{across.start, down.start, across.end, down.end};
}

}  // namespace SkinUI
