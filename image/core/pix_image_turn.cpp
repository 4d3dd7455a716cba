// Quarter turns. Rows are bottom-up: turning left (counter-clockwise) takes
// new pixel (x', y') from old pixel (y', H - 1 - x'), turning right from
// old pixel (W - 1 - y', x').
#include <algorithm>
#include <cstring>

#include "image/core/pix_derived_image.h"
#include "image/core/pix_image.h"

namespace {

// Square blocks keep both the read and the write side of a turn in cache.
constexpr int32_t kTurnBlock = 64;

// Works from new to old: for every pixel of the turned picture it names the one to fetch, so each
// target is written once and no gap can arise. With a 4 x 3 picture, new pixel (0, 0) comes from
// old (3, 0) turning right and from (0, 2) turning left.
struct QuarterTurn {
    bool clockwise;
    int32_t oldWidth;
    int32_t oldHeight;

    // The old pixel that lands on new pixel (x, y).
    void source(int32_t x, int32_t y, int32_t& oldX, int32_t& oldY) const
    {
        if (clockwise) {
            oldX = oldWidth - 1 - y;
            oldY = x;
        } else {
            oldX = y;
            oldY = oldHeight - 1 - x;
        }
    }

    // Boxes count rows from the bottom, so top is the larger number, and right and top lie one
    // past the last pixel. That is why this uses the full width or height where source() subtracts
    // 1. Turning right with width 10, left 2, top 4, right 5 and bottom 1 become left 1, top 8,
    // right 4 and bottom 5.
    RECT box(const RECT& old) const
    {
        if (clockwise) {
            return RECT{old.bottom, oldWidth - old.left, old.top, oldWidth - old.right};
        }
        return RECT{oldHeight - old.top, old.right, oldHeight - old.bottom, old.left};
    }
};

// Suits the alpha and selection planes: one byte per pixel, rows without padding. The old height
// is the new row length.
void turnPlane(const BYTE* from, BYTE* to, const QuarterTurn& turn)
{
    const int32_t newWidth = turn.oldHeight;
    const int32_t newHeight = turn.oldWidth;
    for (int32_t y = 0; y < newHeight; ++y) {
        for (int32_t x = 0; x < newWidth; ++x) {
            int32_t oldX = 0;
            int32_t oldY = 0;
            turn.source(x, y, oldX, oldY);
            to[static_cast<size_t>(y) * newWidth + x] = from[static_cast<size_t>(oldY) * turn.oldWidth + oldX];
        }
    }
}

// Allocates the image and both planes before moving a pixel and takes the buffers over last, so a
// failed allocation leaves the picture unturned.
bool turnQuarter(PixImage& image, bool clockwise)
{
    if (!image.HasDib()) {
        return false;
    }
    const QuarterTurn turn{clockwise, image.Width(), image.Height()};
    const int32_t newWidth = image.Height();
    const int32_t newHeight = image.Width();
    PixImage turned;
    if (!pix_derived::createLike(image, turned, newWidth, newHeight, image.BitCount())) {
        image.SetLastError(turned.LastError());
        return false;
    }
    if (image.AlphaPlane() != nullptr && !turned.EnsureAlphaPlane()) {
        return false;
    }
    if (image.SelectionPlane() != nullptr && !turned.CreateSelectionPlane()) {
        return false;
    }
    // Must follow CreateSelectionPlane, which empties the box on its way.
    turned.Info().selectionBox = turn.box(image.Info().selectionBox);

    const uint32_t depth = image.BitCount();
    if (depth == 1) {
        // The loop below just sets bits, so the rows have to start at zero.
        std::memset(turned.RowAddress(0), 0, turned.Header().biSizeImage);
        for (int32_t y = 0; y < newHeight; ++y) {
            pix_derived::continueRows(image.Info(), y, newHeight);
            BYTE* row = turned.RowAddress(y);
            for (int32_t x = 0; x < newWidth; ++x) {
                int32_t oldX = 0;
                int32_t oldY = 0;
                turn.source(x, y, oldX, oldY);
                const BYTE* oldRow = image.RowAddress(oldY);
                // The leftmost pixel is the highest bit: column 10 is in byte 1, reached by a
                // shift of 5 when reading and the mask 0x20 when writing.
                if ((oldRow[oldX >> 3] >> (7 - (oldX & 7))) & 1) {
                    row[x >> 3] = static_cast<BYTE>(row[x >> 3] | (0x80 >> (x & 7)));
                }
            }
        }
    } else {
        for (int32_t blockY = 0; blockY < newHeight; blockY += kTurnBlock) {
            pix_derived::continueRows(image.Info(), blockY, newHeight);
            // The last block is cut to what remains: 150 rows give 64, 64 and 22.
            const int32_t endY = std::min(blockY + kTurnBlock, newHeight);
            for (int32_t blockX = 0; blockX < newWidth; blockX += kTurnBlock) {
                const int32_t endX = std::min(blockX + kTurnBlock, newWidth);
                for (int32_t y = blockY; y < endY; ++y) {
                    for (int32_t x = blockX; x < endX; ++x) {
                        int32_t oldX = 0;
                        int32_t oldY = 0;
                        turn.source(x, y, oldX, oldY);
                        if (depth == 24) {
                            std::memcpy(turned.RowAddress(y) + static_cast<size_t>(x) * 3,
                                        image.RowAddress(oldY) + static_cast<size_t>(oldX) * 3, 3);
                        } else {
                            turned.StorePixelIndex(x, y, image.IndexAtUnchecked(oldX, oldY));
                        }
                    }
                }
            }
        }
    }
    if (image.AlphaPlane() != nullptr) {
        turnPlane(image.AlphaPlane(), turned.AlphaPlane(), turn);
    }
    if (image.SelectionPlane() != nullptr) {
        turnPlane(image.SelectionPlane(), turned.SelectionPlane(), turn);
    }
    turned.Info().progress = image.Info().progress;
    return image.TakeBuffersFrom(turned, true);
}

}  // namespace

bool PixImage::TurnLeft()
{
    return turnQuarter(*this, false);
}

bool PixImage::TurnRight()
{
    return turnQuarter(*this, true);
}
