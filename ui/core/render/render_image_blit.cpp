/*
 * Draws a bitmap, or part of it, into a rectangle, with optional nine-grid borders, tiling, fading
 * and a centre left open. An unscaled opaque image without borders is copied directly. Otherwise
 * both axes are cut into three segments, the centre is drawn first and the borders follow.
 * GridPainter handles each piece and skips those outside the dirty area.
 */
#include <algorithm>

#include "ui/core/render/gdi_scope.h"
#include "ui/core/render/ui_render.h"
#include "utility/scoped_resource.h"

namespace SkinUI {

namespace {

// One axis of a nine-grid: the three segments (border, centre, border) of the
// destination and of the source.
struct GridAxis {
    // Four cut points bound the three segments; segment n lies between entries n and n + 1.
    int destination[4];
    int source[4];
};

// Borders keep their source size and the centre takes up the difference. A destination of 0 to 100
// and a source of 0 to 30 with borders 5 and 8 give cuts 0, 5, 92, 100 and 0, 5, 22, 30.
GridAxis MakeAxis(int destinationStart, int destinationEnd, int sourceStart, int sourceEnd, int startBorder,
                  int endBorder)
{
    return GridAxis{{destinationStart, destinationStart + startBorder, destinationEnd - endBorder, destinationEnd},
                    {sourceStart, sourceStart + startBorder, sourceEnd - endBorder, sourceEnd}};
}

// A run of tiles along one axis: where each starts in the destination and how
// long it is. An untiled axis has one tile covering the whole extent.
struct TileRun {
    int destinationStart;
    int destinationEnd;
    int sourceStart;
    int sourceEnd;
    bool tiled;

    template <typename Visit>
    void ForEach(Visit visit) const
    {
        const int tileLength = sourceEnd - sourceStart;
        if (!tiled) {
            visit(destinationStart, destinationEnd, sourceStart, sourceEnd);
            return;
        }
        // A tile without length would never advance the loop below.
        if (tileLength <= 0) {
            return;
        }
        // The last tile is cut off rather than squeezed. Filling 5 to 92 from a source of 5 to 22
        // puts tiles at 5, 22, 39, 56, 73 and 90; the last is 2 long and reads only 5 to 7.
        for (int position = destinationStart; position < destinationEnd; position += tileLength) {
            const int length = std::min(tileLength, destinationEnd - position);
            visit(position, position + length, sourceStart, sourceStart + length);
        }
    }
};

class GridPainter {
public:
    GridPainter(HDC destination, HDC source, const RECT& dirty, bool blended, BYTE fade)
        : destination_(destination), source_(source), dirty_(dirty), blended_(blended), fade_(fade)
    {
    }

    // Empty or reversed pieces are dropped, which covers a centre that vanishes when the borders
    // fill the destination. The intersection only decides whether to draw: a piece that touches
    // the dirty area is drawn whole.
    void Draw(const RECT& to, const RECT& from) const
    {
        RECT visible;
        if (to.right <= to.left || to.bottom <= to.top || from.right <= from.left || from.bottom <= from.top ||
            !::IntersectRect(&visible, &to, &dirty_)) {
            return;
        }
        if (blended_) {
            CUIRender::BlendBitmap(destination_, to, source_, from, BLENDFUNCTION{AC_SRC_OVER, 0, fade_, AC_SRC_ALPHA});
            return;
        }
        ::StretchBlt(destination_, to.left, to.top, to.right - to.left, to.bottom - to.top, source_, from.left,
                     from.top, from.right - from.left, from.bottom - from.top, SRCCOPY);
    }

    // Visits rows on the outside and columns inside. An untiled axis supplies a single stretched
    // span, so one axis can be tiled while the other is stretched.
    void DrawTiled(const TileRun& across, const TileRun& down) const
    {
        down.ForEach([&](int top, int bottom, int sourceTop, int sourceBottom) {
            across.ForEach([&](int left, int right, int sourceLeft, int sourceRight) {
                Draw(RECT{left, top, right, bottom}, RECT{sourceLeft, sourceTop, sourceRight, sourceBottom});
            });
        });
    }

private:
    HDC destination_;
    HDC source_;
    RECT dirty_;
    bool blended_;
    BYTE fade_;
};

}  // namespace

bool CUIRender::BlitImage(HDC dc, HBITMAP bitmap, const RECT& destination, const RECT& dirty, const RECT& source,
                          const RECT& corners, bool hasAlpha, BYTE fade, bool hole, bool xTiled, bool yTiled)
{
    if (dc == nullptr || bitmap == nullptr) {
        return false;
    }
    utility::ScopedMemoryDc memory(::CreateCompatibleDC(dc));
    if (!memory) {
        return false;
    }
    // Takes the caller's bitmap out of the memory DC again on each return path, before that DC is
    // destroyed.
    const SelectedObject selected(memory.get(), bitmap);
    ::SetStretchBltMode(dc, HALFTONE);

    const bool blended = hasAlpha || fade < 255;
    const bool noCorners = corners.left == 0 && corners.top == 0 && corners.right == 0 && corners.bottom == 0;
    // Equal sizes need no scaling, so this copy can be limited to the dirty part. The source
    // position moves by the same distance: with the destination at 10 and the visible part at 25,
    // reading starts 15 columns into the source.
    if (!blended && noCorners && destination.right - destination.left == source.right - source.left &&
        destination.bottom - destination.top == source.bottom - source.top) {
        RECT visible;
        if (::IntersectRect(&visible, &destination, &dirty)) {
            ::BitBlt(dc, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top,
                     memory.get(), source.left + visible.left - destination.left,
                     source.top + visible.top - destination.top, SRCCOPY);
        }
        // Also the result when nothing is visible; false is kept for a missing DC or bitmap.
        return true;
    }

    const GridPainter painter(dc, memory.get(), dirty, blended, fade);
    const GridAxis across =
        MakeAxis(destination.left, destination.right, source.left, source.right, corners.left, corners.right);
    const GridAxis down =
        MakeAxis(destination.top, destination.bottom, source.top, source.bottom, corners.top, corners.bottom);
    if (!hole) {
        painter.DrawTiled(
            TileRun{across.destination[1], across.destination[2], across.source[1], across.source[2], xTiled},
            TileRun{down.destination[1], down.destination[2], down.source[1], down.source[2], yTiled});
    }
    // Borders in drawing order: the top row, the two sides, the bottom row.
    // Column and row 1 are the centre; 0 and 2 need their border width.
    static const int kBorderParts[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    // The first row is indexed by column, the second by row. A border of zero or less removes its
    // side together with the two corners next to it.
    const bool present[2][3] = {
        {corners.left > 0, true, corners.right > 0},
        {corners.top > 0, true, corners.bottom > 0},
    };
    for (const auto& part : kBorderParts) {
        const int column = part[0];
        const int row = part[1];
        if (!present[0][column] || !present[1][row]) {
            continue;
        }
        // Corners map at their own size, while the edges between them are stretched along their
        // length; the tiling flags affect only the centre.
        painter.Draw(RECT{across.destination[column], down.destination[row], across.destination[column + 1],
                          down.destination[row + 1]},
                     RECT{across.source[column], down.source[row], across.source[column + 1], down.source[row + 1]});
    }
    return true;
}

}  // namespace SkinUI
