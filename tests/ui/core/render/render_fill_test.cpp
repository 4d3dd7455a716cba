/*
 * Checks solid fills and the creation of 32-bit DIB sections. The fills are drawn into small
 * offscreen images and compared pixel by pixel, inside and outside the rectangle, so both a wrong
 * colour and a wrong edge fail. Translucent and empty fills run on both blend paths, while the DIB
 * tests look at row order in memory and at the failure result.
 */
#include "ui/core/render/ui_render.h"

#include <gtest/gtest.h>

#include "tests/ui/core/support/blend_path.h"
#include "tests/ui/core/support/offscreen_dib.h"
#include "tests/ui/core/support/opaque_colors.h"

namespace {

using SkinUI::CUIRender;
using testing_support::BlendPath;
using testing_support::OffscreenDib;

using testing_support::kWhite;
using testing_support::kBlue;

// PtInRect leaves out the right and bottom edges, as GDI fills do. An empty rectangle contains no
// point, so passing {0,0,0,0} demands outsideValue everywhere and insideValue is ignored. All 32
// bits are compared, alpha included.
void ExpectOnlyInside(const OffscreenDib& dib, const RECT& inside, DWORD insideValue, DWORD outsideValue)
{
    for (int y = 0; y < dib.height(); ++y) {
        for (int x = 0; x < dib.width(); ++x) {
            const POINT point = {x, y};
            const DWORD expected = ::PtInRect(&inside, point) ? insideValue : outsideValue;
            ASSERT_EQ(dib.Pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

TEST(RenderFillColor, NoAlphaDrawsNothing)
{
    OffscreenDib dib(8, 8, 0xFF102030);
    CUIRender::FillColor(dib.dc(), RECT{0, 0, 8, 8}, 0x00FFFFFF);
    ExpectOnlyInside(dib, RECT{0, 0, 0, 0}, 0, 0xFF102030);
}

TEST(RenderFillColor, OpaqueColourFillsExactlyTheRectangle)
{
    OffscreenDib dib(10, 10, kWhite);
    CUIRender::FillColor(dib.dc(), RECT{2, 3, 7, 8}, 0xFF336699);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 8;
            // Compares colour only, leaving the alpha byte of an opaque fill open.
            ASSERT_EQ(dib.Rgb(x, y), inside ? 0x336699u : 0xFFFFFFu) << x << "," << y;
        }
    }
}

class RenderFillColorBlend : public testing_support::BlendPathTest {};

// A half-transparent colour is blended as written (not premultiplied):
// 0x80 of red over white is pink, over blue purple.
TEST_P(RenderFillColorBlend, HalfAlphaBlendsTheColourAsWritten)
{
    OffscreenDib white(6, 6, kWhite);
    CUIRender::FillColor(white.dc(), RECT{1, 1, 5, 4}, 0x80FF0000);
    // Over white, red is 128 + 127 = 255 while green and blue keep 127, giving 0xFFFF7F7F. Over
    // blue the same fill leaves red 128 and blue 127.
    ExpectOnlyInside(white, RECT{1, 1, 5, 4}, 0xFFFF7F7F, kWhite);

    OffscreenDib blue(6, 6, kBlue);
    CUIRender::FillColor(blue.dc(), RECT{0, 2, 6, 6}, 0x80FF0000);
    ExpectOnlyInside(blue, RECT{0, 2, 6, 6}, 0xFF80007F, kBlue);
}

TEST_P(RenderFillColorBlend, AnEmptyRectangleDrawsNothing)
{
    OffscreenDib dib(4, 4, kBlue);
    CUIRender::FillColor(dib.dc(), RECT{2, 2, 2, 4}, 0x80FF0000);
    // Here right and bottom lie before left and top; such a reversed rectangle counts as empty and
    // isn't swapped into a valid one.
    CUIRender::FillColor(dib.dc(), RECT{3, 3, 1, 1}, 0x80FF0000);
    ExpectOnlyInside(dib, RECT{0, 0, 0, 0}, 0, kBlue);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RenderFillColorBlend,
                         ::testing::Values(BlendPath::Msimg32, BlendPath::Fallback),
                         testing_support::BlendPathName);

TEST(RenderDib, CreateDib32IsBottomUp)
{
    OffscreenDib target(1, 1, 0);
    DWORD* pixels = nullptr;
    const SkinUI::ScopedBitmap bitmap(CUIRender::CreateDib32(target.dc(), 3, 2, &pixels));
    ASSERT_TRUE(bitmap);
    ASSERT_NE(pixels, nullptr);
    const utility::ScopedMemoryDc dc(::CreateCompatibleDC(target.dc()));
    // Declared last and so destroyed first, before the DC and the bitmap: GDI can't delete a
    // bitmap while it is selected into a DC.
    const SkinUI::SelectedObject selected(dc.get(), bitmap.get());
    ::SetPixelV(dc.get(), 0, 0, RGB(0x11, 0x22, 0x33));  // top-left
    ::GdiFlush();
    // Rows are 3 pixels wide, so index 3 starts the second row in memory, which is the top row of
    // the picture. Index 0 belongs to the bottom row and stays untouched.
    EXPECT_EQ(pixels[3] & 0x00FFFFFF, 0x112233u);  // first pixel of the second row in memory
    EXPECT_EQ(pixels[0] & 0x00FFFFFF, 0u);
}

TEST(RenderDib, CreateDib32FailsForAnEmptySize)
{
    // Starts as a non-null dummy that is never dereferenced, so the null afterwards proves that
    // the failing call cleared it.
    DWORD* pixels = reinterpret_cast<DWORD*>(1);
    EXPECT_EQ(CUIRender::CreateDib32(nullptr, 0, 4, &pixels), nullptr);
    EXPECT_EQ(pixels, nullptr);
}

}  // namespace
