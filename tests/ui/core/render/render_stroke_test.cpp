/*
 * Strokes lines, rectangles and rounded rectangles in red on small white off-screen DIBs and
 * compares the result pixel by pixel. Picture marks pixels of the given colour with # and others
 * with a dot, so expected shapes can be read in the code.
 */
#include "ui/core/render/ui_render.h"

#include <gtest/gtest.h>

#include "tests/ui/core/support/offscreen_dib.h"
#include "tests/ui/core/support/opaque_colors.h"

namespace {

using SkinUI::CUIRender;
using testing_support::OffscreenDib;

using testing_support::kWhite;
using testing_support::kRed;

TEST(RenderStroke, LineRunsFromLeftTopUpToRightBottom)
{
    OffscreenDib dib(10, 3, kWhite);
    // The rectangle serves as two end points. The right end is exclusive: x runs from 1 to 7,
    // seven pixels.
    CUIRender::StrokeLine(dib.dc(), RECT{1, 1, 8, 1}, 1, kRed, PS_SOLID);
    EXPECT_EQ(dib.Picture(kRed),
              "..........\n"
              ".#######..\n"
              "..........\n");
}

TEST(RenderStroke, RectangleOutlineIsDrawnInsideTheRectangle)
{
    OffscreenDib dib(10, 8, kWhite);
    // The 2-pixel stroke takes rows 1, 2, 5 and 6 and must not spill over the bounds, as a pen
    // centred on the edge would.
    CUIRender::StrokeRect(dib.dc(), RECT{1, 1, 9, 7}, 2, kRed, PS_SOLID);
    EXPECT_EQ(dib.Picture(kRed),
              "..........\n"
              ".########.\n"
              ".########.\n"
              ".##....##.\n"
              ".##....##.\n"
              ".########.\n"
              ".########.\n"
              "..........\n");
}

TEST(RenderStroke, RectangleOutlineIgnoresAlpha)
{
    OffscreenDib dib(4, 4, kWhite);
    // An alpha of 1 must still paint full red.
    CUIRender::StrokeRect(dib.dc(), RECT{0, 0, 4, 4}, 1, 0x01FF0000, PS_SOLID);
    EXPECT_EQ(dib.Rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(dib.Rgb(1, 1), 0xFFFFFFu);
}

TEST(RenderStroke, RoundedOutlineLeavesTheCornersOut)
{
    OffscreenDib dib(16, 12, kWhite);
    CUIRender::StrokeRoundRect(dib.dc(), RECT{0, 0, 16, 12}, 1, 8, 8, kRed, PS_SOLID);
    const std::string picture = dib.Picture(kRed);
    // Corners stay background; the middle of every edge is drawn; the inside is untouched.
    for (const POINT corner : {POINT{0, 0}, POINT{15, 0}, POINT{0, 11}, POINT{15, 11}}) {
        EXPECT_EQ(dib.Rgb(corner.x, corner.y), 0xFFFFFFu) << picture;
    }
    for (const POINT edge : {POINT{8, 0}, POINT{0, 6}, POINT{15, 6}, POINT{8, 11}}) {
        EXPECT_EQ(dib.Rgb(edge.x, edge.y), 0xFF0000u) << picture;
    }
    // The 2-pixel margin keeps the curved corners out of the counted area.
    EXPECT_EQ(dib.CountRgb(RECT{2, 2, 14, 10}, kWhite), 12 * 8) << picture;
}

}  // namespace
