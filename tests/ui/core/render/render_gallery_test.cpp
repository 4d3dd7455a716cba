#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/ui/core/support/blend_path.h"
#include "tests/ui/core/support/offscreen_dib.h"
#include "ui/core/render/ui_clip.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIClip;
using SkinUI::CUIRender;
using testing_support::BlendPath;
using testing_support::OffscreenDib;

constexpr DWORD kPage = 0xFFF0F0F0;
constexpr DWORD kBorder = 0xFF06061F;
constexpr DWORD kAccent = 0xFF2B7BE4;

class RenderGallery : public testing_support::BlendPathTest {};

// A card as a control paints it: rounded clip, gradient background, a
// translucent band, a rule, an accent bar and a rounded border. Set
// VANTOR_SHOTS_DIR to keep the picture.
TEST_P(RenderGallery, PaintsACardInLayers)
{
    OffscreenDib dib(200, 120, kPage);
    const RECT card = {10, 10, 190, 110};
    {
        CUIClip rounded;
        CUIClip::ClipToRoundRect(dib.dc(), card, RECT{10, 10, 189, 109}, 16, 16, rounded);
        CUIRender::FillGradient(dib.dc(), card, 0xFF20203A, 0xFF36364D, true, 16);
        CUIRender::FillColor(dib.dc(), RECT{10, 40, 190, 70}, 0x60FFFFFF);
        CUIRender::FillGradient(dib.dc(), RECT{20, 80, 180, 100}, 0xE02B7BE4, 0xE0FFFFFF, false, 32);
        CUIRender::StrokeLine(dib.dc(), RECT{20, 75, 180, 75}, 1, 0xFFFFFFFF, PS_SOLID);
        CUIRender::FillColor(dib.dc(), RECT{20, 20, 30, 34}, kAccent);
    }
    CUIRender::StrokeRoundRect(dib.dc(), card, 2, 16, 16, kBorder, PS_SOLID);

    if (const char* folder = std::getenv("VANTOR_SHOTS_DIR")) {
        const std::string name = GetParam() == BlendPath::Fallback ? "\\render_gallery_fallback.bmp"
                                                                   : "\\render_gallery_msimg32.bmp";
        const std::string path = folder + name;
        EXPECT_TRUE(dib.SaveBmp(std::wstring(path.begin(), path.end())));
    }

    // Outside the card and in its cut corner: the page.
    EXPECT_EQ(dib.Rgb(5, 5), kPage & 0xFFFFFF);
    EXPECT_EQ(dib.Rgb(11, 11), kPage & 0xFFFFFF);
    // The border runs along the middle of every edge.
    EXPECT_EQ(dib.Rgb(100, 10), kBorder & 0xFFFFFF);
    EXPECT_EQ(dib.Rgb(100, 109), kBorder & 0xFFFFFF);
    EXPECT_EQ(dib.Rgb(10, 60), kBorder & 0xFFFFFF);
    EXPECT_EQ(dib.Rgb(189, 60), kBorder & 0xFFFFFF);
    EXPECT_EQ(dib.CountRgb(RECT{20, 20, 30, 34}, kAccent), 140);
    EXPECT_EQ(dib.CountRgb(RECT{20, 75, 180, 76}, 0xFFFFFF), 160);
    // The band lightens the background below it; the translucent accent
    // gradient turns from blue to white, left to right.
    EXPECT_GT(dib.Rgb(100, 50) & 0xFF, dib.Rgb(100, 36) & 0xFF);
    EXPECT_LT(dib.Rgb(21, 90) >> 16, 0x40u);
    EXPECT_GT(dib.Rgb(178, 90) >> 16, 0xD0u);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RenderGallery, ::testing::Values(BlendPath::Msimg32, BlendPath::Fallback),
                         testing_support::BlendPathName);

}  // namespace
