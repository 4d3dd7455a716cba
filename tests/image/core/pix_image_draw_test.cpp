/*
 * Draws small pictures onto an in-memory canvas and compares every canvas pixel with a grid
 * written out by hand. One table pairs a picture factory with a position, size, clip and expected
 * canvas, and a single loop runs it; a second table holds calls that must return false and paint
 * nothing. The remaining tests cover drawing into a rectangle, the state of the device context
 * afterwards, and pictures that miss the canvas. Pictures are built afresh for each case, since
 * some cases alter or empty them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "image/core/pix_image.h"
#include "support/memory_canvas.h"
#include "support/pixel_grid.h"

namespace {

using image_test::MemoryCanvas;
using image_test::PixelGrid;
using image_test::fillAlphaGrid;
using image_test::fillGrid;
using image_test::grey;

// Colours are written as 0xRRGGBB, the form in which both the pictures are filled and the canvas
// is read back.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t _ = 0x123456;  // the canvas before drawing
// Red at a = 128 over blue: red 255 x 128 >> 8, blue 255 x 127 >> 8.
constexpr uint32_t kHalfRedOverBlue = 0x7F007E;

using Picture = std::function<std::unique_ptr<PixImage>()>;

// Four different corners, so a flipped, mirrored or channel-swapped drawing cannot match the
// expected grid.
std::unique_ptr<PixImage> fourColours()
{
    auto image = std::make_unique<PixImage>(2, 2, 24, 1);
    fillGrid(*image, {{kRed, kGreen}, {kBlue, kGrey}});
    return image;
}

// The picture is one row high and as wide as the first alpha row, so the grid needs exactly one
// row that is not empty.
std::unique_ptr<PixImage> redWithAlpha(const PixelGrid& alpha, BYTE alphaMax = 255)
{
    auto image = std::make_unique<PixImage>(static_cast<int32_t>(alpha[0].size()), 1, 24, 1);
    fillGrid(*image, {std::vector<uint32_t>(alpha[0].size(), kRed)});
    fillAlphaGrid(*image, alpha);
    image->Info().alphaMax = alphaMax;
    return image;
}

std::unique_ptr<PixImage> flatGrey(int32_t size, BYTE value)
{
    auto image = std::make_unique<PixImage>(size, size, 24, 1);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // With three equal channels the byte order of RGB() makes no difference.
            image->PutPixelColor(x, y, RGB(value, value, value));
        }
    }
    return image;
}

// One table row. The canvas is created with the size of the expected grid, so that grid must be
// rectangular and not empty.
struct Drawing {
    const char* name;
    Picture picture;
    uint32_t background;
    RECT clip;  // all zero: no clip
    int32_t x;
    int32_t y;
    // A cx and cy of -1 draw the picture at its own size.
    int32_t cx;
    int32_t cy;
    bool smooth;
    PixelGrid canvas;  // expected, top row first
};

// Offsets and clips are chosen so that a shift of one pixel shows. At (-1, -1) only the grey
// bottom right pixel of fourColours reaches the canvas, at its top left corner. The clip {1, 1, 3,
// 3} leaves out its right and bottom edges and keeps the middle 2 x 2 of the doubled picture, so
// clipping must not move or rescale what is drawn.
const Drawing kDrawings[] = {
    {"OwnSizeAtAnOffset", fourColours, _, {}, 1, 1, -1, -1, false,
     {{_, _, _, _}, {_, kRed, kGreen, _}, {_, kBlue, kGrey, _}, {_, _, _, _}}},
    {"OwnSizePartlyOffTheCanvas", fourColours, _, {}, -1, -1, -1, -1, false,
     {{kGrey, _, _}, {_, _, _}}},
    {"DoubledWithoutSmoothing", fourColours, _, {}, 0, 0, 4, 4, false,
     {{kRed, kRed, kGreen, kGreen}, {kRed, kRed, kGreen, kGreen},
      {kBlue, kBlue, kGrey, kGrey}, {kBlue, kBlue, kGrey, kGrey}}},
    {"DoubledInsideAClip", fourColours, _, {1, 1, 3, 3}, 0, 0, 4, 4, false,
     {{_, _, _, _}, {_, kRed, kGreen, _}, {_, kBlue, kGrey, _}, {_, _, _, _}}},
    // Bilinear at source columns -0.5, 0, 0.5 and 1 (and row -0.5).
    {"DoubledWithSmoothing", [] {
         // Column -0.5 takes the edge pixel, 0, and column 0.5 lies halfway between 0 and 255:
         // 127.5, cut to 127.
         auto image = std::make_unique<PixImage>(2, 1, 24, 1);
         fillGrid(*image, {{grey(0), grey(255)}});
         return image;
     },
     _, {}, 0, 0, 4, 1, true, {{grey(0), grey(0), grey(127), grey(255)}}},
    // Area averages that reach past the picture's left and bottom edges.
    {"ThirdSizeWithSmoothingKeepsAFlatColour", [] { return flatGrey(6, 200); }, _, {}, 0, 0, 2, 2, true,
     {{grey(200), grey(200), _}, {grey(200), grey(200), _}}},
    {"AlphaPlaneBlends", [] { return redWithAlpha({{0, 255, 128}}); }, kBlue, {}, 1, 0, -1, -1, false,
     {{kBlue, kBlue, kRed, kHalfRedOverBlue, kBlue}}},
    // alphaMax 128: a = 255 x 129 >> 8 = 128.
    {"AlphaMaxScalesTheAlpha", [] { return redWithAlpha({{255, 255, 0}}, 128); }, kBlue, {}, 0, 0, -1, -1, false,
     {{kHalfRedOverBlue, kHalfRedOverBlue, kBlue}}},
    {"AlphaPlaneScaledTakesTheNearestAlpha", [] { return redWithAlpha({{255, 0}}); }, kBlue, {}, 0, 0, 4, 1, false,
     {{kRed, kRed, kBlue, kBlue}}},
    {"AlphaPlanePartlyOffTheCanvas", [] { return redWithAlpha({{0, 255, 128}}); }, kBlue, {}, -1, 0, -1, -1, false,
     {{kRed, kHalfRedOverBlue, kBlue}}},
    // Indices 3 and 5 share a colour; only index 3 is transparent.
    {"TransparentIndexIsNeverPainted", [] {
         auto image = std::make_unique<PixImage>(3, 1, 8, 1);
         image->StorePaletteEntry(3, 0, 255, 0);
         image->StorePaletteEntry(5, 0, 255, 0);
         image->StorePaletteEntry(0, 255, 0, 0);
         fillGrid(*image, {{3, 5, 0}});
         // Transparency goes by index here: matching by colour would also drop the middle pixel,
         // which must come out green.
         image->Info().transparentIndex = 3;
         return image;
     },
     _, {}, 0, 0, -1, -1, false, {{_, kGreen, kRed}}},
    {"TransparentColourOfATrueColourPicture", [] {
         auto image = std::make_unique<PixImage>(3, 1, 24, 1);
         fillGrid(*image, {{kGreen, kRed, kGreen}});
         image->Info().transparentIndex = 0;
         // RGBQUAD lists blue, green, red, so this is pure green. A 24-bit picture is matched by
         // colour, and both green pixels stay unpainted.
         image->Info().transparentColor = RGBQUAD{0, 255, 0, 0};
         return image;
     },
     _, {}, 0, 0, -1, -1, false, {{_, kRed, _}}},
    // Entry alpha 0, 255 and 128.
    {"PaletteAlphaBlends", [] {
         auto image = std::make_unique<PixImage>(3, 1, 8, 1);
         // The fourth byte of each entry carries its alpha; the colour is red in all three, so
         // only the alpha can make the results differ.
         image->StorePaletteQuad(0, RGBQUAD{0, 0, 255, 0});
         image->StorePaletteQuad(1, RGBQUAD{0, 0, 255, 255});
         image->StorePaletteQuad(2, RGBQUAD{0, 0, 255, 128});
         fillGrid(*image, {{0, 1, 2}});
         image->Info().paletteHasAlpha = true;
         return image;
     },
     kBlue, {}, 0, 0, -1, -1, false, {{kBlue, kRed, kHalfRedOverBlue}}},
};

// Returns the canvas in the layout of the expected grids, top row first, so that one comparison
// covers every pixel, including those that should stay untouched.
PixelGrid readCanvas(const MemoryCanvas& canvas)
{
    PixelGrid rows(static_cast<size_t>(canvas.height()), std::vector<uint32_t>(static_cast<size_t>(canvas.width())));
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = canvas.pixel(x, y);
        }
    }
    return rows;
}

TEST(PixImageDraw, DrawnPixelsMatchTheTable)
{
    for (const Drawing& row : kDrawings) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<PixImage> image = row.picture();
        MemoryCanvas canvas(static_cast<int32_t>(row.canvas[0].size()), static_cast<int32_t>(row.canvas.size()),
                            row.background);
        ASSERT_TRUE(canvas.ready());
        // A right edge of 0 stands for no clip, so a clip in the table must have a right edge
        // other than 0.
        if (row.clip.right != 0) {
            IntersectClipRect(canvas.dc(), row.clip.left, row.clip.top, row.clip.right, row.clip.bottom);
        }
        EXPECT_TRUE(image->RenderToDC(canvas.dc(), row.x, row.y, row.cx, row.cy, row.smooth));
        EXPECT_EQ(readCanvas(canvas), row.canvas);
    }
}

TEST(PixImageDraw, RenderToRectDrawsIntoTheRectangle)
{
    std::unique_ptr<PixImage> image = fourColours();
    MemoryCanvas canvas(4, 4, _);
    ASSERT_TRUE(canvas.ready());
    // The right and bottom edges are exclusive, giving an area 2 wide and 4 high: each source
    // pixel covers one column and two rows.
    const RECT rect{2, 0, 4, 4};
    EXPECT_TRUE(image->RenderToRect(canvas.dc(), rect, false));
    EXPECT_EQ(readCanvas(canvas), (PixelGrid{{_, _, kRed, kGreen}, {_, _, kRed, kGreen},
                                             {_, _, kBlue, kGrey}, {_, _, kBlue, kGrey}}));
}

TEST(PixImageDraw, DrawingRestoresTheDeviceContext)
{
    std::unique_ptr<PixImage> image = redWithAlpha({{128, 255}});
    MemoryCanvas canvas(4, 4, _);
    ASSERT_TRUE(canvas.ready());
    // HALFTONE is not the default mode of a device context, so a drawing that merely resets the
    // mode to the default would be noticed.
    SetStretchBltMode(canvas.dc(), HALFTONE);
    const int depth = SaveDC(canvas.dc());
    ASSERT_NE(depth, 0);
    EXPECT_TRUE(image->RenderToDC(canvas.dc(), 0, 0, 4, 4, true));
    // The first drawing blends an alpha plane at a changed size, the second is opaque at its own
    // size; both have to leave the context as they found it.
    EXPECT_TRUE(fourColours()->RenderToDC(canvas.dc(), 0, 0, -1, -1, false));
    EXPECT_EQ(GetStretchBltMode(canvas.dc()), HALFTONE);
    // SaveDC returns the new save level. It is one above the earlier level only if every save made
    // while drawing was matched by a restore.
    EXPECT_EQ(SaveDC(canvas.dc()), depth + 1);
}

// The callback may change the image before drawing, which is how the disabled and the emptied
// picture are set up.
struct Refusal {
    const char* name;
    std::function<bool(PixImage&, HDC)> draw;
};

const Refusal kRefusals[] = {
    {"NullDeviceContext", [](PixImage& image, HDC) { return image.RenderToDC(nullptr, 0, 0, -1, -1, false); }},
    {"ZeroWidth", [](PixImage& image, HDC dc) { return image.RenderToDC(dc, 0, 0, 0, 2, false); }},
    {"ZeroHeight", [](PixImage& image, HDC dc) { return image.RenderToDC(dc, 0, 0, 2, 0, true); }},
    {"PaintingDisabled", [](PixImage& image, HDC dc) {
         image.Info().paintEnabled = false;
         return image.RenderToDC(dc, 0, 0, -1, -1, false);
     }},
    {"NoPicture", [](PixImage& image, HDC dc) {
         // Drops the pixels but keeps the object, so the call meets an image with nothing to draw.
         image.FreeBuffers();
         return image.RenderToDC(dc, 0, 0, -1, -1, false);
     }},
};

TEST(PixImageDraw, RefusedDrawingsLeaveTheCanvas)
{
    for (const Refusal& row : kRefusals) {
        SCOPED_TRACE(row.name);
        // A new picture for each row, because a callback may have disabled or emptied the previous
        // one.
        std::unique_ptr<PixImage> image = fourColours();
        MemoryCanvas canvas(3, 3, _);
        ASSERT_TRUE(canvas.ready());
        EXPECT_FALSE(row.draw(*image, canvas.dc()));
        EXPECT_EQ(readCanvas(canvas), (PixelGrid{{_, _, _}, {_, _, _}, {_, _, _}}));
    }
}

// Having nothing visible to paint counts as success, unlike the refusals above: the call returns
// true and the canvas stays as it was.
TEST(PixImageDraw, APictureEntirelyOutsideTheClipDrawsNothing)
{
    std::unique_ptr<PixImage> image = redWithAlpha({{255, 255}});
    MemoryCanvas canvas(3, 3, _);
    ASSERT_TRUE(canvas.ready());
    EXPECT_TRUE(image->RenderToDC(canvas.dc(), 10, 10, 4, 4, true));
    // The picture is 2 pixels wide, so from x = -9 it covers columns -9 and -8, well left of the
    // canvas.
    EXPECT_TRUE(image->RenderToDC(canvas.dc(), -9, 0, -1, -1, false));
    EXPECT_EQ(readCanvas(canvas), (PixelGrid{{_, _, _}, {_, _, _}, {_, _, _}}));
}

}  // namespace
