/*
 * Blends small offscreen images over known backgrounds and checks exact pixels, once through the
 * system's AlphaBlend and once through the replacement. Source pixels are premultiplied where
 * per-pixel alpha is used, so each result channel is the source channel plus the background
 * weighted by the uncovered part. A last group calls AlphaBlendFallback directly, to compare it
 * with the system's result and to check the sizes it refuses.
 */
#include "ui/core/render/ui_render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "tests/ui/core/support/blend_path.h"
#include "tests/ui/core/support/offscreen_dib.h"

namespace {

using SkinUI::CUIRender;
using testing_support::BlendPath;
using testing_support::ForcedMsimg32Fallbacks;
using testing_support::OffscreenDib;

constexpr DWORD kBlue = 0xFF0000FF;

// AC_SRC_ALPHA makes the image's own alpha count and requires premultiplied colours; constantAlpha
// then scales the whole image, with 255 leaving it unchanged.
BLENDFUNCTION PerPixel(BYTE constantAlpha)
{
    return BLENDFUNCTION{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
}

// The empty subclass gives these tests a suite name of their own, which the instantiation below
// runs once for each blend path.
class RenderBlend : public testing_support::BlendPathTest {};

// Opaque, transparent and half-covered premultiplied pixels over blue.
TEST_P(RenderBlend, PremultipliedImageOverAColouredBackground)
{
    OffscreenDib image(4, 1, 0);
    image.SetPixel(0, 0, 0xFFFF0000);
    image.SetPixel(1, 0, 0x00000000);
    // Alpha 128 with red already scaled to 128. Over blue, the uncovered 127 of 255 leaves 127 of
    // the blue, hence 0xFF80007F.
    image.SetPixel(2, 0, 0x80800000);
    image.SetPixel(3, 0, 0x80008000);
    OffscreenDib target(6, 2, kBlue);
    // The 4 x 1 image lands at (1,1) in a 6 x 2 target, which leaves blue pixels above, left and
    // right of it to reveal any drawing outside the rectangle.
    ASSERT_TRUE(CUIRender::BlendBitmap(target.dc(), RECT{1, 1, 5, 2}, image.dc(), RECT{0, 0, 4, 1}, PerPixel(255)));
    EXPECT_EQ(target.Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(2, 1), kBlue);
    EXPECT_EQ(target.Pixel(3, 1), 0xFF80007Fu);
    EXPECT_EQ(target.Pixel(4, 1), 0xFF00807Fu);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(target.Pixel(x, 0), kBlue);
    }
    EXPECT_EQ(target.Pixel(0, 1), kBlue);
    EXPECT_EQ(target.Pixel(5, 1), kBlue);
}

TEST_P(RenderBlend, ConstantAlphaScalesAnOpaqueImage)
{
    OffscreenDib image(1, 1, 0xFFFF0000);
    OffscreenDib target(2, 2, kBlue);
    // The constant 128 scales both the red and the alpha from 255 to 128, so 127 of the blue
    // remains. The single source pixel also has to cover all four target pixels.
    ASSERT_TRUE(CUIRender::BlendBitmap(target.dc(), RECT{0, 0, 2, 2}, image.dc(), RECT{0, 0, 1, 1}, PerPixel(128)));
    EXPECT_EQ(target.Pixel(0, 0), 0xFF80007Fu);
    EXPECT_EQ(target.Pixel(1, 1), 0xFF80007Fu);
}

TEST_P(RenderBlend, WithoutPerPixelAlphaTheImageCountsAsOpaque)
{
    OffscreenDib image(1, 1, 0x00FF0000);  // an alpha byte of 0, as GDI leaves it
    OffscreenDib target(1, 1, kBlue);
    ASSERT_TRUE(CUIRender::BlendBitmap(target.dc(), RECT{0, 0, 1, 1}, image.dc(), RECT{0, 0, 1, 1},
                                       BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
    // Only the colour is compared; the alpha byte of the result is left open when the image has no
    // per-pixel alpha.
    EXPECT_EQ(target.Rgb(0, 0), 0x80007Fu);
}

TEST_P(RenderBlend, StretchesTheSourceOverTheDestination)
{
    OffscreenDib image(2, 1, 0);
    image.SetPixel(0, 0, 0xFFFF0000);
    image.SetPixel(1, 0, 0xFF00FF00);
    OffscreenDib target(8, 3, kBlue);
    ASSERT_TRUE(CUIRender::BlendBitmap(target.dc(), RECT{0, 0, 8, 3}, image.dc(), RECT{0, 0, 2, 1}, PerPixel(255)));
    // Each source pixel covers 4 columns by 3 rows, 12 pixels. The exact counts also rule out
    // smoothing, which would mix red and green at the seam.
    EXPECT_EQ(target.CountRgb(RECT{0, 0, 4, 3}, 0xFF0000), 12);
    EXPECT_EQ(target.CountRgb(RECT{4, 0, 8, 3}, 0x00FF00), 12);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RenderBlend, ::testing::Values(BlendPath::Msimg32, BlendPath::Fallback),
                         testing_support::BlendPathName);

// The replacement must give what AlphaBlend gives for premultiplied images:
// random images over random backgrounds agree up to rounding. AlphaBlend
// rounds; the replacement truncates the scaled source and the uncovered
// weight, so a channel may differ by two.
TEST(RenderBlendFallback, AgreesWithAlphaBlendOnRandomPremultipliedImages)
{
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(4124);
    constexpr int kSize = 24;
    OffscreenDib image(kSize, kSize, 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const DWORD alpha = random() % 256;
            DWORD pixel = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                // The remainder by alpha + 1 keeps each channel at or below alpha, as
                // premultiplied pixels require. With alpha 100 a channel lies in 0 to 100.
                pixel |= (alpha == 0 ? 0 : random() % (alpha + 1)) << shift;
            }
            image.SetPixel(x, y, pixel);
        }
    }
    for (const BYTE constantAlpha : {255, 200, 128, 37}) {
        OffscreenDib viaMsimg32(kSize, kSize, 0);
        OffscreenDib viaFallback(kSize, kSize, 0);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // One draw serves both targets; separate draws would give them different
                // backgrounds and make the comparison meaningless.
                const DWORD background = 0xFF000000 | (random() & 0xFFFFFF);
                viaMsimg32.SetPixel(x, y, background);
                viaFallback.SetPixel(x, y, background);
            }
        }
        const RECT all = {0, 0, kSize, kSize};
        {
            // The inner block limits this setting to the reference blend, which must come from the
            // real AlphaBlend.
            ForcedMsimg32Fallbacks real(false);
            ASSERT_TRUE(CUIRender::BlendBitmap(viaMsimg32.dc(), all, image.dc(), all, PerPixel(constantAlpha)));
        }
        ASSERT_TRUE(CUIRender::AlphaBlendFallback(viaFallback.dc(), 0, 0, kSize, kSize, image.dc(), 0, 0, kSize,
                                                  kSize, PerPixel(constantAlpha)));
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Runs to 32 so that the resulting alpha is compared too. The channels are cast to
                // int because an unsigned difference would wrap instead of going negative.
                for (int shift = 0; shift < 32; shift += 8) {
                    const int expected = static_cast<int>((viaMsimg32.Pixel(x, y) >> shift) & 0xFF);
                    const int actual = static_cast<int>((viaFallback.Pixel(x, y) >> shift) & 0xFF);
                    ASSERT_LE(std::abs(expected - actual), 2)
                        << "constant alpha " << int(constantAlpha) << " at " << x << "," << y << " shift " << shift;
                }
            }
        }
    }
}

TEST(RenderBlendFallback, RefusesEmptyRectangles)
{
    OffscreenDib image(1, 1, 0xFFFF0000);
    OffscreenDib target(2, 2, kBlue);
    // First a destination of zero width, then a source of negative height: either one alone is
    // enough for a refusal, and the target stays as it was.
    EXPECT_FALSE(CUIRender::AlphaBlendFallback(target.dc(), 0, 0, 0, 2, image.dc(), 0, 0, 1, 1, PerPixel(255)));
    EXPECT_FALSE(CUIRender::AlphaBlendFallback(target.dc(), 0, 0, 2, 2, image.dc(), 0, 0, 1, -1, PerPixel(255)));
    EXPECT_EQ(target.Pixel(0, 0), kBlue);
}

}  // namespace
