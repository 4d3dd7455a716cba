#include "ui/core/render/ui_render.h"

#include <gtest/gtest.h>

namespace {

using SkinUI::CUIRender;

TEST(RenderShiftColorHsl, NeutralValuesReturnTheInputBitForBit)
{
    for (const DWORD color : {0x00000000u, 0x12345678u, 0xFFFFFFFFu, 0x80FF0000u, 0x01020304u}) {
        EXPECT_EQ(CUIRender::ShiftColorHsl(color, 180, 100, 100), color);
    }
}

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
