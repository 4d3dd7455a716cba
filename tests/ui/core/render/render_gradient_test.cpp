#include "ui/core/render/ui_render.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/core/support/blend_path.h"
#include "tests/ui/core/support/offscreen_dib.h"
#include "tests/ui/core/support/opaque_colors.h"

namespace {

using SkinUI::CUIRender;
using testing_support::BlendPath;
using testing_support::ForcedMsimg32Fallbacks;
using testing_support::OffscreenDib;

using testing_support::kBlack;
using testing_support::kWhite;

// The grey level along the gradient's direction (the blue channel), checking
// that every pixel across it has the same level.
std::vector<int> Levels(const OffscreenDib& dib, bool vertical)
{
    const int length = vertical ? dib.height() : dib.width();
    const int across = vertical ? dib.width() : dib.height();
    std::vector<int> levels;
    for (int along = 0; along < length; ++along) {
        const DWORD first = vertical ? dib.Rgb(0, along) : dib.Rgb(along, 0);
        for (int other = 1; other < across; ++other) {
            EXPECT_EQ(vertical ? dib.Rgb(other, along) : dib.Rgb(along, other), first);
        }
        EXPECT_EQ(first, (first & 0xFF) * 0x010101u) << "grey expected";
        levels.push_back(static_cast<int>(first & 0xFF));
    }
    return levels;
}

class RenderGradient : public ::testing::TestWithParam<bool> {};

// 16 steps without GradientFill: 16 bands of one pixel, counted from the
// right (bottom) edge, which has the "to" colour; the first band stops one
// band short of "from".
TEST_P(RenderGradient, FallbackBandsFromBlackToWhite)
{
    const bool vertical = GetParam();
    ForcedMsimg32Fallbacks fallbacks(true);
    OffscreenDib dib(vertical ? 3 : 16, vertical ? 16 : 3, 0xFF808080);
    CUIRender::FillGradient(dib.dc(), RECT{0, 0, dib.width(), dib.height()}, kBlack, kWhite, vertical, 16);
    EXPECT_EQ(Levels(dib, vertical),
              (std::vector<int>{15, 31, 47, 63, 79, 95, 111, 127, 143, 159, 175, 191, 207, 223, 239, 255}));
}

// Four steps give four bands; on 10 pixels the integer edges make them 3, 2,
// 3 and 2 pixels wide from the left (top).
TEST_P(RenderGradient, FallbackBandsOfUnequalIntegerSize)
{
    const bool vertical = GetParam();
    ForcedMsimg32Fallbacks fallbacks(true);
    OffscreenDib dib(vertical ? 2 : 10, vertical ? 10 : 2, 0xFF808080);
    CUIRender::FillGradient(dib.dc(), RECT{0, 0, dib.width(), dib.height()}, 0xFF000000, 0xFF808080, vertical, 4);
    EXPECT_EQ(Levels(dib, vertical), (std::vector<int>{32, 32, 32, 64, 64, 96, 96, 96, 128, 128}));
}

TEST_P(RenderGradient, GradientFillStartsAtFromAndRisesToTo)
{
    const bool vertical = GetParam();
    ForcedMsimg32Fallbacks fallbacks(false);
    OffscreenDib dib(vertical ? 3 : 32, vertical ? 32 : 3, 0xFF808080);
    CUIRender::FillGradient(dib.dc(), RECT{0, 0, dib.width(), dib.height()}, kBlack, kWhite, vertical, 16);
    const std::vector<int> levels = Levels(dib, vertical);
    EXPECT_EQ(levels.front(), 0);
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i], levels[i - 1]);
    }
    // The last pixel is one pixel's worth short of "to" at most.
    EXPECT_GE(levels.back(), 255 - 255 / 32 - 1);
}

INSTANTIATE_TEST_SUITE_P(Directions, RenderGradient, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Vertical" : "Horizontal";
                         });

class RenderGradientBlend : public testing_support::BlendPathTest {};

// Opaque blue to transparent blue: alpha (255 + 0) / 2 = 127, so the blue is
// blended at 127 over white, and only inside the rectangle.
TEST_P(RenderGradientBlend, OpaqueToTransparentIsBlendedAtHalfAlpha)
{
    OffscreenDib dib(12, 6, kWhite);
    CUIRender::FillGradient(dib.dc(), RECT{2, 1, 10, 5}, 0xFF0000FF, 0x000000FF, false, 16);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 10 && y >= 1 && y < 5;
            ASSERT_EQ(dib.Rgb(x, y), inside ? 0x8080FFu : 0xFFFFFFu) << x << "," << y;
        }
    }
}

TEST_P(RenderGradientBlend, TranslucentGradientKeepsItsShading)
{
    OffscreenDib dib(16, 2, kBlack);
    CUIRender::FillGradient(dib.dc(), RECT{0, 0, 16, 2}, 0x80000000, 0x80FFFFFF, false, 16);
    // White blended at 128 over black at the "to" end, black at the "from" end.
    EXPECT_EQ(dib.Rgb(0, 0), GetParam() == BlendPath::Fallback ? 0x070707u : 0u);
    EXPECT_GE(dib.Rgb(15, 0) & 0xFF, 0x77u);
    EXPECT_LE(dib.Rgb(15, 0) & 0xFF, 0x80u);
}

TEST_P(RenderGradientBlend, TwoColoursWithoutAlphaDrawNothing)
{
    OffscreenDib dib(8, 8, kWhite);
    CUIRender::FillGradient(dib.dc(), RECT{0, 0, 8, 8}, 0x00FF0000, 0x0000FF00, true, 16);
    CUIRender::FillGradient(dib.dc(), RECT{0, 0, 8, 8}, 0x01FF0000, 0x0000FF00, true, 16);
    EXPECT_EQ(dib.CountRgb(RECT{0, 0, 8, 8}, kWhite), 64);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RenderGradientBlend,
                         ::testing::Values(BlendPath::Msimg32, BlendPath::Fallback),
                         testing_support::BlendPathName);

}  // namespace
