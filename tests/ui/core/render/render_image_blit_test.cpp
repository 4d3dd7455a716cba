/*
 * Draws small images with CUIRender::BlitImage into off-screen DIBs and compares the resulting
 * pixels with values worked out by hand. An ARGB pixel list becomes an image record, its bitmap is
 * blitted over a blue or gradient background, and the target is read back by pixel, by count or as
 * a letter picture. The calls vary the dirty rectangle, nine-grid margins, alpha flag, fade, hole
 * and tiling. The suite is instantiated for two blend paths, so one set of expected pixels has to
 * hold for both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/ui/core/support/blend_path.h"
#include "tests/ui/core/support/image_records.h"
#include "tests/ui/core/support/offscreen_dib.h"
#include "tests/ui/core/support/opaque_colors.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIRender;
using testing_support::BlendPath;
using testing_support::MakeImageRecord;
using testing_support::OffscreenDib;
using testing_support::OwnedImageRecord;

using testing_support::kBlue;
using testing_support::kRed;
using testing_support::kGreen;
constexpr DWORD kYellow = 0xFFFFFF00;
constexpr DWORD kCyan = 0xFF00FFFF;
constexpr DWORD kGrey = 0xFF808080;
using testing_support::kWhite;
using testing_support::kBlack;
// With zero margins no corner or edge parts exist, so the source rectangle is handled as one
// piece.
constexpr RECT kNoCorners = {0, 0, 0, 0};

// A 6 x 6 nine-grid with 2-pixel borders: red, green, cyan and yellow
// corners, grey edges, a white centre.
OwnedImageRecord NineGridImage(BYTE alpha)
{
    // Row by row from the top, the order in which MakeImageRecord is given its pixels.
    std::vector<DWORD> pixels;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Two pixels per band: x = 0 and 1 give column 0, 2 and 3 give 1, 4 and 5 give 2. This
            // must agree with the margins of 2 passed to BlitImage, or the bands would no longer
            // match the parts.
            const int column = x < 2 ? 0 : x < 4 ? 1 : 2;
            const int row = y < 2 ? 0 : y < 4 ? 1 : 2;
            DWORD colour = kGrey;
            if (column == 1 && row == 1) {
                colour = kWhite;
            } else if (column != 1 && row != 1) {
                // Only cells with both indexes off the middle get here; a cell with just one
                // middle index stays grey as an edge.
                colour = row == 0 ? (column == 0 ? kRed : kGreen) : (column == 0 ? kCyan : kYellow);
            }
            // The colour stays unpremultiplied and just the top byte is replaced; the record is
            // what holds premultiplied values.
            pixels.push_back((colour & 0x00FFFFFF) | (static_cast<DWORD>(alpha) << 24));
        }
    }
    return MakeImageRecord(6, 6, pixels);
}

class RenderImageBlit : public testing_support::BlendPathTest {};

// One variant of the nine-grid drawing. The alpha goes into all pixels of the image, so 255 gives
// a record without an alpha channel and a lower value gives a blended one.
struct GridCase {
    const char* name;
    BYTE alpha;
    bool hole;
};

// The corners keep their size, the edges stretch along their length and the
// centre fills the rest (or stays empty with a hole); drawn opaquely by
// StretchBlt and, with an alpha channel, blended.
TEST_P(RenderImageBlit, NineGridKeepsCornersAndStretchesEdgesAndCentre)
{
    // 254 is the highest alpha that still counts as transparency, so the blended result differs
    // from the opaque one by a rounding step at most and errors in the blending arithmetic show
    // up.
    for (const GridCase& c : {GridCase{"opaque", 255, false}, GridCase{"opaque hole", 255, true},
                              GridCase{"alpha channel", 254, false}}) {
        SCOPED_TRACE(c.name);
        OwnedImageRecord image = NineGridImage(c.alpha);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->hasAlpha, c.alpha != 255);
        OffscreenDib target(16, 12, kBlue);
        const RECT destination = {1, 1, 15, 11};
        // The dirty rectangle spans the whole target here, so no part is skipped. The 14 x 10
        // destination leaves 10 x 6 for the centre once the 2-pixel borders are taken off.
        ASSERT_TRUE(CUIRender::BlitImage(target.dc(), image->bitmap, destination, RECT{0, 0, 16, 12},
                                         RECT{0, 0, 6, 6}, RECT{2, 2, 2, 2}, image->hasAlpha, 255, c.hole, false,
                                         false));
        // Over blue, an alpha of 254 leaves 1/255 of the blue showing through.
        const auto expected = [&](DWORD colour) {
            // Without an alpha channel the colours must arrive exactly, with no rounding.
            if (c.alpha == 255) {
                return colour;
            }
            DWORD result = 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                // The two divisions truncate separately, first when the image is premultiplied and
                // then when the background share is added. Grey at 254 gives 128 * 254 / 255 = 127
                // per channel, and blue adds 255 * 1 / 255 = 1, so the result is 0x7F7F80. Merging
                // them into one division could change the last digit.
                const DWORD premultiplied = ((colour >> shift) & 0xFF) * c.alpha / 255;
                result |= (premultiplied + ((kBlue >> shift) & 0xFF) * (255 - c.alpha) / 255) << shift;
            }
            return result;
        };
        // The counts are the full areas of the nine parts: four corners of 4, two edges of 20, two
        // of 12 and a centre of 60. Together they make 140 = 14 x 10, so no destination pixel goes
        // unchecked.
        EXPECT_EQ(target.CountRgb(RECT{1, 1, 3, 3}, expected(kRed) & 0xFFFFFF), 4) << target.Picture(kRed);
        EXPECT_EQ(target.CountRgb(RECT{13, 1, 15, 3}, expected(kGreen) & 0xFFFFFF), 4);
        EXPECT_EQ(target.CountRgb(RECT{1, 9, 3, 11}, expected(kCyan) & 0xFFFFFF), 4);
        EXPECT_EQ(target.CountRgb(RECT{13, 9, 15, 11}, expected(kYellow) & 0xFFFFFF), 4);
        EXPECT_EQ(target.CountRgb(RECT{3, 1, 13, 3}, expected(kGrey) & 0xFFFFFF), 20);
        EXPECT_EQ(target.CountRgb(RECT{3, 9, 13, 11}, expected(kGrey) & 0xFFFFFF), 20);
        EXPECT_EQ(target.CountRgb(RECT{1, 3, 3, 9}, expected(kGrey) & 0xFFFFFF), 12);
        EXPECT_EQ(target.CountRgb(RECT{13, 3, 15, 9}, expected(kGrey) & 0xFFFFFF), 12);
        // A hole means the centre is not painted at all, so the target's own blue must survive
        // there.
        const DWORD centre = c.hole ? kBlue : expected(kWhite);
        EXPECT_EQ(target.CountRgb(RECT{3, 3, 13, 9}, centre & 0xFFFFFF), 60);
        // Nothing outside the destination.
        EXPECT_EQ(target.CountRgb(RECT{0, 0, 16, 1}, kBlue & 0xFFFFFF), 16);
        EXPECT_EQ(target.CountRgb(RECT{0, 11, 16, 12}, kBlue & 0xFFFFFF), 16);
        EXPECT_EQ(target.CountRgb(RECT{0, 0, 1, 12}, kBlue & 0xFFFFFF), 12);
        EXPECT_EQ(target.CountRgb(RECT{15, 0, 16, 12}, kBlue & 0xFFFFFF), 12);
    }
}

// Only the parts that meet the dirty rectangle are drawn (each of them whole).
TEST_P(RenderImageBlit, PartsOutsideTheDirtyRectangleAreSkipped)
{
    OwnedImageRecord image = NineGridImage(255);
    OffscreenDib target(14, 10, kBlue);
    // The 1 x 1 dirty rectangle touches just the top left corner part. All 4 of its pixels turn
    // red, not one, because a part is either drawn whole or left out.
    ASSERT_TRUE(CUIRender::BlitImage(target.dc(), image->bitmap, RECT{0, 0, 14, 10}, RECT{0, 0, 1, 1},
                                     RECT{0, 0, 6, 6}, RECT{2, 2, 2, 2}, false, 255, false, false, false));
    EXPECT_EQ(target.CountRgb(RECT{0, 0, 2, 2}, kRed & 0xFFFFFF), 4);
    EXPECT_EQ(target.CountRgb(RECT{0, 0, 14, 10}, kBlue & 0xFFFFFF), 140 - 4) << target.Picture(kBlue);
}

// An opaque image whose source has the destination's size is copied 1:1, and
// only inside the dirty rectangle.
TEST_P(RenderImageBlit, SameSizeWithoutCornersCopiesTheDirtyPart)
{
    // The top row is red, green, yellow and the bottom row cyan, white, black. Six different
    // colours make a shifted or flipped copy visible.
    OwnedImageRecord image = MakeImageRecord(3, 2, {kRed, kGreen, kYellow, kCyan, kWhite, kBlack});
    OffscreenDib target(5, 4, kBlue);
    // The destination covers x 1 to 3 and the dirty rectangle starts at x 2, so the source's first
    // column is left out and (2, 1) receives source pixel (1, 0), green. The hole flag is set as
    // well, yet without corners it must not suppress the copy.
    ASSERT_TRUE(CUIRender::BlitImage(target.dc(), image->bitmap, RECT{1, 1, 4, 3}, RECT{2, 0, 5, 4},
                                     RECT{0, 0, 3, 2}, kNoCorners, false, 255, true, false, false));
    EXPECT_EQ(target.Pixel(1, 1), kBlue);
    EXPECT_EQ(target.Pixel(1, 2), kBlue);
    EXPECT_EQ(target.Pixel(2, 1), kGreen);
    EXPECT_EQ(target.Pixel(3, 1), kYellow);
    EXPECT_EQ(target.Pixel(2, 2), kWhite);
    EXPECT_EQ(target.Pixel(3, 2), kBlack);
    // Column 4 lies in the dirty rectangle but outside the destination, so it stays blue too; 4 of
    // the 20 pixels change.
    EXPECT_EQ(target.CountRgb(RECT{0, 0, 5, 4}, kBlue & 0xFFFFFF), 20 - 4);
}

// One source and the letters expected after drawing. The pixel list must hold width * height
// entries, and the picture needs three rows of five letters, each ended by a newline.
struct TileCase {
    const char* name;
    int width;
    int height;
    std::vector<DWORD> pixels;
    bool xTiled;
    bool yTiled;
    const char* picture;  // R red, G green, C cyan, Y yellow
};

// Sources into a 5 x 3 destination: tiled directions repeat the source at its
// own size and cut the last tile, the others stretch it (a one-pixel source
// in the stretched direction, since HALFTONE smooths stretches).
TEST_P(RenderImageBlit, TilingRepeatsTheCentreAndCutsTheLastTile)
{
    // Two-pixel tiles across 5 columns fit twice and leave one column for a cut third tile, hence
    // RGRGR. Down 3 rows the tile fits once and its first row comes again.
    const TileCase cases[] = {
        {"x tiled", 2, 1, {kRed, kGreen}, true, false, "RGRGR\nRGRGR\nRGRGR\n"},
        {"y tiled", 1, 2, {kRed, kCyan}, false, true, "RRRRR\nCCCCC\nRRRRR\n"},
        {"both", 2, 2, {kRed, kGreen, kCyan, kYellow}, true, true, "RGRGR\nCYCYC\nRGRGR\n"},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedImageRecord image = MakeImageRecord(c.width, c.height, c.pixels);
        OffscreenDib target(5, 3, kBlue);
        ASSERT_TRUE(CUIRender::BlitImage(target.dc(), image->bitmap, RECT{0, 0, 5, 3}, RECT{0, 0, 5, 3},
                                         RECT{0, 0, c.width, c.height}, kNoCorners, false, 255, false, c.xTiled,
                                         c.yTiled));
        std::string picture;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                // Rgb is compared with constants that carry a full alpha byte, so that byte is
                // added first. An unpainted blue pixel matches none of the four letters and shows
                // as a question mark.
                const DWORD p = target.Rgb(x, y) | 0xFF000000;
                picture += p == kRed ? 'R' : p == kGreen ? 'G' : p == kCyan ? 'C' : p == kYellow ? 'Y' : '?';
            }
            picture += '\n';
        }
        EXPECT_EQ(picture, c.picture);
    }
}

// fade 128 blends an opaque image at half opacity; a premultiplied pixel
// shows the background through its uncovered part; masked pixels are holes.
TEST_P(RenderImageBlit, FadeAndAlphaBlendOverTheBackground)
{
    // A 1 x 1 source stretched to 2 x 2 keeps the colour uniform, so the fade is the one thing
    // that changes it: red 255 * 128 / 255 = 0x80 and blue 255 * 127 / 255 = 0x7F.
    OwnedImageRecord opaque = MakeImageRecord(1, 1, {kRed});
    OffscreenDib faded(2, 2, kBlue);
    ASSERT_TRUE(CUIRender::BlitImage(faded.dc(), opaque->bitmap, RECT{0, 0, 2, 2}, RECT{0, 0, 2, 2},
                                     RECT{0, 0, 1, 1}, kNoCorners, false, 128, false, false, false));
    EXPECT_EQ(faded.Pixel(0, 0), 0xFF80007Fu);
    EXPECT_EQ(faded.Pixel(1, 1), 0xFF80007Fu);

    // The last argument is the mask colour: the opaque magenta pixel equals it and becomes fully
    // transparent. The first pixel is premultiplied to 0x80800000 and over blue must end at the
    // same 0xFF80007F as the faded red above.
    OwnedImageRecord translucent = MakeImageRecord(3, 1, {0x80FF0000, 0xFFFF00FF, 0xFF00FF00}, 0xFFFF00FF);
    ASSERT_TRUE(translucent->hasAlpha);
    OffscreenDib blended(3, 1, kBlue);
    ASSERT_TRUE(CUIRender::BlitImage(blended.dc(), translucent->bitmap, RECT{0, 0, 3, 1}, RECT{0, 0, 3, 1},
                                     RECT{0, 0, 3, 1}, kNoCorners, true, 255, false, false, false));
    EXPECT_EQ(blended.Pixel(0, 0), 0xFF80007Fu);
    EXPECT_EQ(blended.Pixel(1, 0), kBlue);
    EXPECT_EQ(blended.Pixel(2, 0), kGreen);
}

// A null bitmap and a null DC are both reported by a false return. The final count covers the
// first call, the one that was given the target's DC.
TEST_P(RenderImageBlit, WithoutABitmapOrDcNothingIsDrawn)
{
    OffscreenDib target(2, 2, kBlue);
    EXPECT_FALSE(CUIRender::BlitImage(target.dc(), nullptr, RECT{0, 0, 2, 2}, RECT{0, 0, 2, 2}, RECT{0, 0, 1, 1},
                                      kNoCorners, false, 255, false, false, false));
    OwnedImageRecord image = MakeImageRecord(1, 1, {kRed});
    EXPECT_FALSE(CUIRender::BlitImage(nullptr, image->bitmap, RECT{0, 0, 2, 2}, RECT{0, 0, 2, 2},
                                      RECT{0, 0, 1, 1}, kNoCorners, false, 255, false, false, false));
    EXPECT_EQ(target.CountRgb(RECT{0, 0, 2, 2}, kBlue & 0xFFFFFF), 4);
}

// A rounded button skin stretched by its nine-grid over a gradient, with a
// tiled stripe below it. Set VANTOR_SHOTS_DIR to keep the picture.
TEST_P(RenderImageBlit, PaintsARoundedButtonSkinOverAGradient)
{
    std::vector<DWORD> skin;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            // The rim is two pixels wide on each side: columns and rows 0, 1, 22 and 23.
            const bool rim = x < 2 || y < 2 || x > 21 || y > 21;
            skin.push_back(rim ? 0xFF9CC8FF : 0xFF2B7BE4);
        }
    }
    // The corners are rounded while the image is still plain RGBA. This has to precede
    // CreateImageRecord, which derives the premultiplied pixels and hasAlpha from the alpha bytes.
    SkinUI::RgbaImage rgba = testing_support::RgbaFromArgb(24, 24, skin);
    CUIRender::RoundImageCorners(rgba.pixels.data(), 24, 24, 6, 1);
    OwnedImageRecord button(SkinUI::CreateImageRecord(rgba, 0));
    OwnedImageRecord stripe = MakeImageRecord(4, 1, {0xFFE4A02B, 0xFFE4A02B, 0x00000000, 0x00000000});
    ASSERT_TRUE(button && stripe);

    OffscreenDib dib(200, 100, kBlue);
    CUIRender::FillGradient(dib.dc(), RECT{0, 0, 200, 100}, 0xFF20203A, 0xFF505070, true, 32);
    const RECT full = {0, 0, 200, 100};
    // Margins of 8 enclose the corner radius of 6, so the curves lie wholly in the unstretched
    // corner parts and keep their shape.
    ASSERT_TRUE(CUIRender::BlitImage(dib.dc(), button->bitmap, RECT{20, 15, 180, 65}, full, RECT{0, 0, 24, 24},
                                     RECT{8, 8, 8, 8}, button->hasAlpha, 255, false, false, false));
    ASSERT_TRUE(CUIRender::BlitImage(dib.dc(), stripe->bitmap, RECT{20, 75, 180, 85}, full, RECT{0, 0, 4, 1},
                                     kNoCorners, stripe->hasAlpha, 200, false, true, false));
    // The picture is written only when the variable is set, and the file name depends on the blend
    // path so that the second run does not overwrite the first.
    if (const char* folder = std::getenv("VANTOR_SHOTS_DIR")) {
        const std::string name = GetParam() == BlendPath::Fallback ? "\\render_image_button_fallback.bmp"
                                                                   : "\\render_image_button_msimg32.bmp";
        const std::string path = folder + name;
        EXPECT_TRUE(dib.SaveBmp(std::wstring(path.begin(), path.end())));
    }
    // The cut corner shows the gradient; the rim and the face keep their colours.
    const DWORD background = dib.Rgb(10, 15);
    // The reference pixel lies on the same row, left of the button, where the gradient has the
    // same colour.
    EXPECT_EQ(dib.Rgb(20, 15), background);
    EXPECT_EQ(dib.Rgb(100, 15), 0x9CC8FFu);
    EXPECT_EQ(dib.Rgb(100, 40), 0x2B7BE4u);
    // Column 179 is the last one of the button, as the right bound 180 is exclusive.
    EXPECT_EQ(dib.Rgb(179, 40), 0x9CC8FFu);
    // The stripe: two faded orange columns, then two of background, repeated.
    EXPECT_NE(dib.Rgb(20, 80), dib.Rgb(10, 80));
    // Tiles are 4 wide and start at x = 20, so 24 repeats 20. Column 178 is 158 further on, and
    // 158 modulo 4 is 2, a transparent column like 22.
    EXPECT_EQ(dib.Rgb(20, 80), dib.Rgb(24, 80));
    EXPECT_EQ(dib.Rgb(22, 80), dib.Rgb(10, 80));
    EXPECT_EQ(dib.Rgb(178, 80), dib.Rgb(22, 80));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RenderImageBlit,
                         ::testing::Values(BlendPath::Msimg32, BlendPath::Fallback), testing_support::BlendPathName);

}  // namespace
