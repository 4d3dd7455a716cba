/*
 * Checks the hue, saturation and lightness shift, first on single colours and then on a whole
 * image. ShiftColorHsl is tested as a pure function with a table of inputs and results.
 * ShiftImageHsl reads the kept copy and writes the visible pixels, so repeated shifts start from
 * the same source instead of adding up.
 */
#include "ui/core/render/ui_render.h"

#include <gtest/gtest.h>

#include "ui/core/render/gdi_scope.h"
#include "ui/core/render/ui_image_record.h"

namespace {

using SkinUI::CUIRender;

TEST(RenderShiftColorHsl, NeutralValuesReturnTheInputBitForBit)
{
    // A round trip through HSL could change low bits, so neutral values must bypass it. The list
    // includes colours with zero and partial alpha, which must also come back unchanged.
    for (const DWORD color : {0x00000000u, 0x12345678u, 0xFFFFFFFFu, 0x80FF0000u, 0x01020304u}) {
        EXPECT_EQ(CUIRender::ShiftColorHsl(color, 180, 100, 100), color);
    }
}

// The hue is centred on 180: the turn is hue - 180 degrees, so 60 means -120. Saturation and
// lightness are percentages, with 100 for no change.
struct HslCase {
    DWORD color;
    short hue;
    short saturation;
    short lightness;
    DWORD expected;
};

class RenderShiftColorHslTable : public ::testing::TestWithParam<HslCase> {};

TEST_P(RenderShiftColorHslTable, ShiftsAndKeepsAlpha)
{
    const HslCase& row = GetParam();
    EXPECT_EQ(CUIRender::ShiftColorHsl(row.color, row.hue, row.saturation, row.lightness), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderShiftColorHslTable,
    ::testing::Values(
        HslCase{0xFFFF0000, 300, 100, 100, 0xFF00FF00},  // red turned by +120 degrees: green
        HslCase{0xFFFF0000, 60, 100, 100, 0xFF0000FF},   // by -120 (wraps to 240): blue
        HslCase{0x80FF0000, 240, 100, 100, 0x80FFFF00},  // by +60: yellow, alpha kept
        HslCase{0xFFFFFFFF, 180, 100, 50, 0xFF7F7F7F},   // half the lightness of white
        HslCase{0x403366CC, 180, 0, 100, 0x407F7F7F},    // no saturation: grey of the same lightness
        HslCase{0xFF000000, 90, 100, 100, 0xFF000000}));  // black has no hue to turn

}  // namespace

namespace {

// A 2 x 1 colour-adjustable image whose kept copy holds red and blue.
class RenderShiftImageHsl : public ::testing::Test {
protected:
    // The record points into memory held by the fixture: pixels into the DIB section and
    // keptPixels into kept_. Both visible pixels start as 0x11111111, a value found in neither the
    // kept copy nor the expected results, so an untouched pixel can be told from a written one.
    RenderShiftImageHsl()
    {
        DWORD* pixels = nullptr;
        bitmap_.reset(CUIRender::CreateDib32(nullptr, 2, 1, &pixels));
        image_.bitmap = bitmap_.get();
        image_.pixels = reinterpret_cast<BYTE*>(pixels);
        image_.keptPixels = reinterpret_cast<BYTE*>(kept_);
        image_.width = 2;
        image_.height = 1;
        image_.adjustableColor = true;
        pixels[0] = pixels[1] = 0x11111111;
    }

    DWORD PixelAt(int index) const { return reinterpret_cast<const DWORD*>(image_.pixels)[index]; }

    DWORD kept_[2] = {0xFFFF0000, 0x800000FF};
    SkinUI::ScopedBitmap bitmap_;
    SkinUI::UIImageRecord image_;
};

TEST_F(RenderShiftImageHsl, ShiftsEveryPixelFromTheKeptCopy)
{
    // A turn of +120 takes red to green. Blue at 240 degrees reaches 360, which wraps to 0 and
    // gives red, with its alpha of 0x80 kept.
    CUIRender::ShiftImageHsl(true, &image_, 300, 100, 100);
    EXPECT_EQ(PixelAt(0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(1), 0x80FF0000u);
    EXPECT_EQ(kept_[0], 0xFFFF0000u);  // the kept copy stays the original
}

TEST_F(RenderShiftImageHsl, DisabledOrNeutralCopiesTheKeptPixelsBack)
{
    CUIRender::ShiftImageHsl(false, &image_, 300, 100, 100);
    EXPECT_EQ(PixelAt(0), kept_[0]);
    EXPECT_EQ(PixelAt(1), kept_[1]);
    image_.pixels[0] = 0;
    CUIRender::ShiftImageHsl(true, &image_, 180, 100, 100);
    EXPECT_EQ(PixelAt(0), kept_[0]);
}

// Each condition is broken alone while the other holds, so both are shown to be needed. The last
// call has no image to inspect and passes by returning.
TEST_F(RenderShiftImageHsl, LeavesImagesWithoutKeptCopyOrNotAdjustableAlone)
{
    image_.adjustableColor = false;
    CUIRender::ShiftImageHsl(true, &image_, 300, 100, 100);
    EXPECT_EQ(PixelAt(0), 0x11111111u);
    image_.adjustableColor = true;
    image_.keptPixels = nullptr;
    CUIRender::ShiftImageHsl(true, &image_, 300, 100, 100);
    EXPECT_EQ(PixelAt(0), 0x11111111u);
    CUIRender::ShiftImageHsl(true, nullptr, 300, 100, 100);
}

}  // namespace
