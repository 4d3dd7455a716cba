#pragma once

#include <windows.h>

#include "ui/core/layout/layout_geometry.h"

namespace SkinUI {

struct TileFrame {
    RECT content = {0, 0, 0, 0};  // the position less the inset and the shown bars
    SIZE itemSize = {80, 80};
    int columns = 0;              // 0: as many as fit
    int columnSpacing = 0;        // the container's child spacing
    int rowSpacing = 0;
    int horzAlign = 0;            // 0 left, 1 center, 2 right
    int vertAlign = 0;            // 0 top, 4 vcenter, 8 bottom
    LayoutScrollState horzBar;
    LayoutScrollState vertBar;
};

struct TileGrid {
    int columns = 1;
    int columnSpacing = 0;
    SIZE needed = {0, 0};
};

// The columns in use, the spacing between them and the size the grid needs
// for `laidOutCount` shown, non-floating children.
TileGrid PlanTileGrid(const TileFrame& frame, int laidOutCount);

// The child at list position `index` inside its cell; hidden and floating
// children keep their cells, so the index counts them too.
RECT PlaceTileChild(const TileFrame& frame, const TileGrid& grid, int index, const RECT& margin, SIZE maximum);

}  // namespace SkinUI
