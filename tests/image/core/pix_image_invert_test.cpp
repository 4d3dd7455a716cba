/*
 * Checks how InvertColors picks its target: a 24-bit picture has its pixel channels and
 * transparent colour inverted, a coloured palette has its entries inverted while the pixels keep
 * their indices, and a grey palette stays put while the indices are flipped.
 */
#include <gtest/gtest.h>

#include "image/core/pix_image.h"

namespace {

TEST(PixImageInvert, TrueColourPixelsAndTransparentColourAreInverted)
{
    PixImage image(2, 1, 24, 1);
    image.PutPixelColor(0, 0, RGB(10, 20, 30));
    image.PutPixelColor(1, 0, RGB(255, 0, 128));
    image.Info().transparentColor = RGBQUAD{1, 2, 3, 4};
    ASSERT_TRUE(image.InvertColors());
    EXPECT_EQ(image.ColorAt(0, 0, false).rgbRed, 245);
    EXPECT_EQ(image.ColorAt(1, 0, false).rgbGreen, 255);
    EXPECT_EQ(image.Info().transparentColor.rgbBlue, 254);
    EXPECT_EQ(image.Info().transparentColor.rgbReserved, 4);
}

TEST(PixImageInvert, ColourPaletteIsInvertedAndGreyIndicesAreFlipped)
{
    PixImage coloured(2, 1, 4, 1);
    coloured.StorePaletteEntry(3, 10, 20, 30);
    coloured.PutPixelIndex(0, 0, 3);
    ASSERT_TRUE(coloured.InvertColors());
    EXPECT_EQ(coloured.IndexAt(0, 0), 3);
    EXPECT_EQ(coloured.LoadPaletteEntry(3).rgbRed, 245);

    PixImage grey(2, 1, 8, 1);
    for (uint32_t i = 0; i < 256; ++i) {
        grey.StorePaletteEntry(i, static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
    }
    // In the grey picture the index itself carries the brightness, so 40 becomes 255 - 40 = 215
    // and entry 40 still holds 40.
    grey.PutPixelIndex(0, 0, 40);
    ASSERT_TRUE(grey.InvertColors());
    EXPECT_EQ(grey.IndexAt(0, 0), 215);
    EXPECT_EQ(grey.LoadPaletteEntry(40).rgbRed, 40);
}

TEST(PixImageInvert, SelectionLimitsTheInversion)
{
    PixImage image(3, 1, 24, 1);
    image.FillWithIndex(0);
    ASSERT_TRUE(image.CreateSelectionPlane());
    // With one selected pixel in a three-pixel row, the box spans the whole row, so the plane
    // alone must keep x 0 and x 2 black.
    image.SelectionPlane()[1] = 1;
    image.Info().selectionBox = RECT{0, 1, 3, 0};
    ASSERT_TRUE(image.InvertColors());
    EXPECT_EQ(image.ColorAt(0, 0, false).rgbRed, 0);
    EXPECT_EQ(image.ColorAt(1, 0, false).rgbRed, 255);
    EXPECT_EQ(image.ColorAt(2, 0, false).rgbRed, 0);

    PixImage empty(0);
    EXPECT_FALSE(empty.InvertColors());
}

}  // namespace
