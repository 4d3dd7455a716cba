/*
 * Moves pixel values between an image and a table of rows listed top to bottom. The image counts y
 * from the bottom, and the fill and read functions share dibRow for the flip. For colours, a
 * non-zero PaletteSize decides whether a value is a palette index or 0xRRGGBB; the alpha functions
 * do not look at the palette.
 */
#include "pixel_grid.h"

#include "image/core/pix_image.h"

namespace image_test {

namespace {

int32_t dibRow(const PixImage& image, size_t topDownRow)
{
    // In an image 4 rows high, grid row 0 is y 3 and grid row 3 is y 0.
    return image.Height() - 1 - static_cast<int32_t>(topDownRow);
}

}  // namespace

void fillGrid(PixImage& image, const PixelGrid& rows)
{
    // The grid's own size drives the loops, so a grid smaller than the image fills its top left
    // part and leaves the other pixels alone.
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int32_t x = static_cast<int32_t>(c);
            const int32_t y = dibRow(image, r);
            const uint32_t value = rows[r][c];
            if (image.PaletteSize() != 0) {
                image.PutPixelIndex(x, y, static_cast<BYTE>(value));
            } else {
                // The RGB macro puts red in the lowest byte, the reverse of the grid's order, so
                // the value is taken apart first: 0x102030 gives red 0x10, green 0x20, blue 0x30.
                image.PutPixelColor(x, y, RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF));
            }
        }
    }
}

PixelGrid readGrid(const PixImage& image)
{
    PixelGrid rows(static_cast<size_t>(image.Height()), std::vector<uint32_t>(static_cast<size_t>(image.Width())));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int32_t x = static_cast<int32_t>(c);
            const int32_t y = dibRow(image, r);
            if (image.PaletteSize() != 0) {
                rows[r][c] = image.IndexAt(x, y);
            } else {
                const RGBQUAD color = image.ColorAt(x, y, false);
                rows[r][c] = (static_cast<uint32_t>(color.rgbRed) << 16) |
                             (static_cast<uint32_t>(color.rgbGreen) << 8) | color.rgbBlue;
            }
        }
    }
    return rows;
}

void fillAlphaGrid(PixImage& image, const PixelGrid& rows)
{
    // Has to come before the first PutAlpha, so that the values have a plane to go into.
    image.EnsureAlphaPlane();
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            image.PutAlpha(static_cast<int32_t>(c), dibRow(image, r), static_cast<BYTE>(rows[r][c]));
        }
    }
}

PixelGrid readAlphaGrid(const PixImage& image)
{
    PixelGrid rows(static_cast<size_t>(image.Height()), std::vector<uint32_t>(static_cast<size_t>(image.Width())));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            rows[r][c] = image.AlphaAt(static_cast<int32_t>(c), dibRow(image, r));
        }
    }
    return rows;
}

}  // namespace image_test
