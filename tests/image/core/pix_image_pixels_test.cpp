/*
 * Checks reading and writing of single pixels at each depth, both as indices and as colours.
 * Writes are compared with the raw row bytes and then read back, which fixes the bit order as well
 * as the round trip. Points outside the picture are part of the contract: writes there do nothing,
 * and reads return a substitute that depends on the transparent index and on the first stored
 * pixel. Alpha lives in a plane of its own, so it is set and checked apart from the colour.
 */
#include <gtest/gtest.h>

#include "image/core/pix_image.h"

namespace {

// One index write and the byte it must produce. At 1 bit, x 9 falls in byte 1 as 0x80 >> 1 = 0x40,
// and a nonzero index such as 5 simply sets the bit. At 4 bits, x 5 is the low nibble of byte 2,
// and 0x1F loses its upper bits and is stored as 0x0F.
struct BitPlacement {
    uint32_t bits;
    int32_t x;
    BYTE index;
    int byteOffset;
    BYTE storedByte;
};

// Leftmost pixel in the most significant bit (1-bit) or high nibble (4-bit).
const BitPlacement kPlacements[] = {
    {1, 0, 1, 0, 0x80}, {1, 7, 1, 0, 0x01}, {1, 9, 1, 1, 0x40}, {1, 3, 5, 0, 0x10},
    {4, 0, 0xA, 0, 0xA0}, {4, 1, 0xB, 0, 0x0B}, {4, 4, 0x3, 2, 0x30}, {4, 5, 0x1F, 2, 0x0F},
    {8, 0, 200, 0, 200}, {8, 11, 7, 11, 7},
};

TEST(PixImagePixels, IndicesLandInTheDocumentedBitsOfTheRow)
{
    for (const BitPlacement& row : kPlacements) {
        SCOPED_TRACE(testing::Message() << row.bits << " bits, x " << row.x);
        PixImage image(12, 2, row.bits, 1);
        image.FillWithIndex(0);
        image.StorePixelIndex(row.x, 1, row.index);
        const BYTE* stored = image.RowAddress(1);
        EXPECT_EQ(stored[row.byteOffset], row.storedByte);
        // What comes back is the value as stored, not as passed in: 1 for the nonzero 1-bit
        // indices and the low nibble at 4 bits.
        const BYTE readBack = row.bits == 1 ? 1 : (row.bits == 4 ? (row.index & 0x0F) : row.index);
        EXPECT_EQ(image.IndexAt(row.x, 1), readBack);
        EXPECT_EQ(image.IndexAtUnchecked(row.x, 1), readBack);
        // Row 0 is untouched.
        EXPECT_EQ(image.RowAddress(0)[row.byteOffset], 0);
    }
}

TEST(PixImagePixels, StoringAnIndexKeepsTheNeighbours)
{
    PixImage nibbles(4, 1, 4, 1);
    nibbles.FillWithIndex(0xF);
    nibbles.StorePixelIndex(1, 0, 0);
    EXPECT_EQ(nibbles.RowAddress(0)[0], 0xF0);
    PixImage bits(8, 1, 1, 1);
    bits.FillWithIndex(1);
    bits.StorePixelIndex(2, 0, 0);
    // Pixel 2 is bit 0x80 >> 2 = 0x20, and clearing it in 0xFF leaves 0xDF.
    EXPECT_EQ(bits.RowAddress(0)[0], 0xDF);
}

TEST(PixImagePixels, IndexAtOutsideAnswersTransparentIndexOrTheFirstDataByte)
{
    PixImage image(4, 2, 4, 1);
    image.FillWithIndex(0);
    image.StorePixelIndex(0, 0, 0x6);
    image.StorePixelIndex(1, 0, 0x9);
    // The whole first byte: two pixels.
    EXPECT_EQ(image.IndexAt(-1, 0), 0x69);
    EXPECT_EQ(image.IndexAt(4, 0), 0x69);
    EXPECT_EQ(image.IndexAt(0, 2), 0x69);
    image.Info().transparentIndex = 3;
    // Once a transparent index is set, it replaces the raw first byte as the answer for outside
    // points.
    EXPECT_EQ(image.IndexAt(0, -1), 3);

    PixImage rgb(2, 2, 24, 1);
    EXPECT_EQ(rgb.IndexAt(0, 0), 0);
    PixImage empty(0);
    EXPECT_EQ(empty.IndexAt(0, 0), 0);
}

TEST(PixImagePixels, PutPixelIndexIgnoresPointsOutside)
{
    PixImage image(3, 3, 8, 1);
    image.FillWithIndex(0);
    const int32_t outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {100000, 100000}};
    for (const auto& point : outside) {
        image.PutPixelIndex(point[0], point[1], 9);
    }
    // The whole image is scanned, padding included, because a bad x could land in the padding or
    // in a neighbouring row.
    for (DWORD i = 0; i < image.Header().biSizeImage; ++i) {
        EXPECT_EQ(image.Info().pixelData[i], 0) << i;
    }
}

TEST(PixImagePixels, ColorAtReadsPaletteOrPixelAndAlpha)
{
    PixImage paletted(2, 2, 8, 1);
    paletted.StorePaletteQuad(5, RGBQUAD{1, 2, 3, 4});
    paletted.PutPixelIndex(1, 1, 5);
    RGBQUAD color = paletted.ColorAt(1, 1, false);
    EXPECT_EQ(color.rgbRed, 3);
    EXPECT_EQ(color.rgbReserved, 4);
    ASSERT_TRUE(paletted.EnsureAlphaPlane());
    paletted.PutAlpha(1, 1, 77);
    EXPECT_EQ(paletted.ColorAt(1, 1, true).rgbReserved, 77);
    EXPECT_EQ(paletted.ColorAt(1, 1, false).rgbReserved, 4);
    // The unchecked read takes alpha from the plane without being asked. Without a plane, a 24-bit
    // pixel gets 0 from it, whereas ColorAt fills in the fourth byte of the transparent colour, 55
    // below.
    EXPECT_EQ(paletted.ColorAtUnchecked(1, 1).rgbReserved, 77);

    PixImage rgb(2, 2, 24, 1);
    rgb.Info().transparentColor = RGBQUAD{0, 0, 0, 55};
    rgb.PutPixelColor(0, 1, RGB(7, 8, 9));
    color = rgb.ColorAt(0, 1, false);
    EXPECT_EQ(color.rgbBlue, 9);
    EXPECT_EQ(color.rgbGreen, 8);
    EXPECT_EQ(color.rgbRed, 7);
    EXPECT_EQ(color.rgbReserved, 55);
    EXPECT_EQ(rgb.ColorAtUnchecked(0, 1).rgbReserved, 0);
}

TEST(PixImagePixels, ColorAtOutsideFollowsTheTransparencyRules)
{
    PixImage rgb(2, 2, 24, 1);
    rgb.FillWithIndex(0);
    rgb.PutPixelColor(0, 0, RGB(40, 50, 60));
    ASSERT_TRUE(rgb.EnsureAlphaPlane());
    rgb.PutAlpha(0, 0, 90);
    rgb.Info().transparentColor = RGBQUAD{1, 2, 3, 4};

    // No transparent index: the bottom-left pixel, with its alpha.
    RGBQUAD color = rgb.ColorAt(5, 5, false);
    EXPECT_EQ(color.rgbRed, 40);
    EXPECT_EQ(color.rgbReserved, 90);

    // At 24 bits the index serves as a switch: 0 is enough to make outside reads return the
    // transparent colour. A paletted picture looks the index up in its palette instead.
    rgb.Info().transparentIndex = 0;
    color = rgb.ColorAt(-1, 0, false);
    EXPECT_EQ(color.rgbBlue, 1);
    EXPECT_EQ(color.rgbReserved, 4);

    PixImage paletted(2, 2, 8, 1);
    paletted.StorePaletteEntry(6, 11, 12, 13);
    paletted.Info().transparentIndex = 6;
    EXPECT_EQ(paletted.ColorAt(2, 0, false).rgbRed, 11);

    PixImage empty(0);
    empty.Info().transparentColor = RGBQUAD{8, 8, 8, 8};
    EXPECT_EQ(empty.ColorAt(0, 0, true).rgbBlue, 8);
}

TEST(PixImagePixels, ColoursGoToTheNearestPaletteEntry)
{
    PixImage image(2, 1, 1, 1);
    image.StorePaletteEntry(0, 0, 0, 0);
    image.StorePaletteEntry(1, 255, 255, 255);
    image.PutPixelColor(0, 0, RGB(200, 210, 220));
    image.PutPixelColor(1, 0, RGB(20, 10, 40));
    // The light colour lies nearer to white and the dark one nearer to black, so a 1-bit picture
    // stores indices 1 and 0.
    EXPECT_EQ(image.IndexAt(0, 0), 1);
    EXPECT_EQ(image.IndexAt(1, 0), 0);
}

TEST(PixImagePixels, QuadsSetAlphaOnlyWhenAskedAndInside)
{
    PixImage image(2, 2, 24, 1);
    ASSERT_TRUE(image.EnsureAlphaPlane());
    image.PutPixelQuad(1, 1, RGBQUAD{1, 2, 3, 40}, true);
    EXPECT_EQ(image.ColorAt(1, 1, true).rgbReserved, 40);
    EXPECT_EQ(image.ColorAt(1, 1, false).rgbRed, 3);
    image.PutPixelQuad(1, 1, RGBQUAD{1, 2, 3, 80}, false);
    // With the flag off the quad's 80 is ignored and the alpha of 40 from the first write remains.
    EXPECT_EQ(image.AlphaAt(1, 1), 40);
    // x 2 is just outside the 2-pixel row.
    image.PutPixelQuad(2, 1, RGBQUAD{9, 9, 9, 0}, true);
    EXPECT_EQ(image.AlphaAt(1, 1), 40);
    image.StorePixelQuad(0, 0, RGBQUAD{4, 5, 6, 7}, true);
    EXPECT_EQ(image.AlphaAt(0, 0), 7);
    EXPECT_EQ(image.ColorAt(0, 0, false).rgbBlue, 4);
}

}  // namespace
