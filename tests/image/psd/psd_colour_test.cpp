// Colour conversion: planes of every mode and depth, and stored colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_white_matte.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

psd_argb convertOne(int32_t mode, int32_t depth, const std::vector<std::vector<uint8_t>>& colour,
                    const std::vector<uint8_t>& alpha = {}, const psd_palette& palette = psd_palette{})
{
    psd_planes planes{};
    for (size_t k = 0; k < colour.size(); ++k) {
        planes.colour[k] = colour[k].data();
    }
    planes.alpha = alpha.empty() ? nullptr : alpha.data();
    planes.width = 1;
    planes.height = 1;
    planes.depth = depth;
    psd_argb out = 0xDEADBEEF;
    EXPECT_EQ(psd_convert_planes(planes, mode, palette, &out), psd_status_done);
    return out;
}

TEST(PsdColour, BitmapRowsStartOnWholeBytes)
{
    // Width 10: two bytes a row. 0x80 = one black pixel, then white.
    const uint8_t bits[] = {0x80, 0x40, 0x00, 0x00};
    psd_planes planes{};
    planes.colour[0] = bits;
    planes.width = 10;
    planes.height = 2;
    planes.depth = 1;
    std::vector<psd_argb> out(20);
    ASSERT_EQ(psd_convert_planes(planes, psd_mode_bitmap, psd_palette{}, out.data()), psd_status_done);
    const psd_argb black = psd_make_argb(255, 0, 0, 0);
    const psd_argb white = psd_make_argb(255, 255, 255, 255);
    EXPECT_EQ(out[0], black);
    for (int x = 1; x < 9; ++x) {
        EXPECT_EQ(out[x], white) << x;
    }
    // The second byte's second bit is pixel 9; its other six bits are pad.
    EXPECT_EQ(out[9], black);
    for (int x = 10; x < 20; ++x) {
        EXPECT_EQ(out[x], white) << x;
    }
}

TEST(PsdColour, TableOfModes)
{
    EXPECT_EQ(convertOne(psd_mode_greyscale, 8, {{0x40}}), psd_make_argb(255, 0x40, 0x40, 0x40));
    EXPECT_EQ(convertOne(psd_mode_greyscale, 8, {{0x40}}, {0x10}), psd_make_argb(0x10, 0x40, 0x40, 0x40));
    EXPECT_EQ(convertOne(psd_mode_duotone, 16, {{0x40, 0xFF}}), psd_make_argb(255, 0x40, 0x40, 0x40));
    EXPECT_EQ(convertOne(psd_mode_rgb, 8, {{1}, {2}, {3}}), psd_make_argb(255, 1, 2, 3));
    EXPECT_EQ(convertOne(psd_mode_rgb, 8, {{1}, {2}, {3}}, {9}), psd_make_argb(9, 1, 2, 3));
    EXPECT_EQ(convertOne(psd_mode_rgb, 16, {{0xFF, 0x00}, {0x12, 0xFF}, {0, 0}}), psd_make_argb(255, 255, 0x12, 0));
    // No ink (stored inverted) is white; full black whatever the rest.
    EXPECT_EQ(convertOne(psd_mode_cmyk, 8, {{255}, {255}, {255}, {255}}), psd_make_argb(255, 255, 255, 255));
    EXPECT_EQ(convertOne(psd_mode_cmyk, 8, {{90}, {10}, {255}, {0}}), psd_make_argb(255, 0, 0, 0));
    EXPECT_EQ(convertOne(psd_mode_cmyk, 8, {{0}, {127}, {255}, {255}}, {77}), psd_make_argb(77, 1, 128, 255));
    EXPECT_EQ(convertOne(psd_mode_multichannel, 8, {{0}, {255}, {100}}), psd_make_argb(255, 1, 255, 101));
}

TEST(PsdColour, MergedPlanesTakeTransparencyOnlyAfterAllColourPlanes)
{
    const std::vector<uint8_t> planes = {10, 20, 30, 40, 50};
    const uint8_t* base = planes.data();
    psd_planes rgb3 = psd_consecutive_planes(psd_mode_rgb, base, 1, 5, 3, 1, 1, 8);
    EXPECT_EQ(rgb3.alpha, nullptr);
    psd_planes rgb4 = psd_consecutive_planes(psd_mode_rgb, base, 1, 5, 4, 1, 1, 8);
    ASSERT_NE(rgb4.alpha, nullptr);
    EXPECT_EQ(*rgb4.alpha, 40);
    psd_planes cmyk5 = psd_consecutive_planes(psd_mode_cmyk, base, 1, 5, 5, 1, 1, 8);
    ASSERT_NE(cmyk5.alpha, nullptr);
    EXPECT_EQ(*cmyk5.colour[3], 40);
    EXPECT_EQ(*cmyk5.alpha, 50);
    psd_planes grey2 = psd_consecutive_planes(psd_mode_greyscale, base, 1, 5, 2, 1, 1, 8);
    ASSERT_NE(grey2.alpha, nullptr);
    EXPECT_EQ(*grey2.alpha, 20);
    // A plane the data does not have is none, not memory past the planes.
    psd_planes short2 = psd_consecutive_planes(psd_mode_rgb, base, 1, 2, 3, 1, 1, 8);
    EXPECT_EQ(short2.colour[2], nullptr);
    psd_planes multi4 = psd_consecutive_planes(psd_mode_multichannel, base, 1, 5, 4, 1, 1, 8);
    EXPECT_EQ(*multi4.colour[3], 40);
    EXPECT_EQ(multi4.alpha, nullptr);
}

TEST(PsdColour, IndexedLooksUpTheMapUnlessOutOfUseOrTransparent)
{
    const psd_argb map[3] = {psd_make_argb(255, 1, 1, 1), psd_make_argb(255, 2, 2, 2), psd_make_argb(255, 3, 3, 3)};
    const psd_palette everything{map, 3, -1, -1};
    EXPECT_EQ(convertOne(psd_mode_indexed, 8, {{2}}, {}, everything), map[2]);
    EXPECT_EQ(convertOne(psd_mode_indexed, 8, {{3}}, {}, everything), psd_transparent_white);
    const psd_palette twoInUse{map, 3, 2, -1};
    EXPECT_EQ(convertOne(psd_mode_indexed, 8, {{2}}, {}, twoInUse), psd_transparent_white);
    const psd_palette transparentOne{map, 3, -1, 1};
    EXPECT_EQ(convertOne(psd_mode_indexed, 8, {{1}}, {}, transparentOne), psd_transparent_white);
    EXPECT_EQ(convertOne(psd_mode_indexed, 8, {{0}}, {}, transparentOne), map[0]);
}

TEST(PsdColour, LabWhiteIsNearWhite)
{
    const psd_argb white = convertOne(psd_mode_lab, 8, {{255}, {128}, {128}});
    EXPECT_EQ(white >> 24, 255u);
    for (int shift : {0, 8, 16}) {
        EXPECT_GE((white >> shift) & 0xFF, 240u);
    }
    EXPECT_EQ(convertOne(psd_mode_lab, 8, {{0}, {128}, {128}}), psd_make_argb(255, 0, 0, 0));
    // A component of 1.0 or more saturates.
    EXPECT_EQ(psd_xyz_to_argb(255, 200, 200, 200), psd_make_argb(255, 255, 255, 255));
}

TEST(PsdColour, PairsWithoutAConverterAreRefused)
{
    EXPECT_FALSE(psd_has_converter(psd_mode_indexed, 16));
    EXPECT_FALSE(psd_has_converter(psd_mode_bitmap, 8));
    EXPECT_FALSE(psd_has_converter(psd_mode_rgb, 1));
    EXPECT_TRUE(psd_has_converter(psd_mode_lab, 16));
    psd_planes planes{};
    planes.width = 1;
    planes.height = 1;
    planes.depth = 16;
    psd_argb out = 0x12345678;
    EXPECT_EQ(psd_convert_planes(planes, psd_mode_indexed, psd_palette{}, &out), psd_status_unsupported_colour_mode);
    EXPECT_EQ(out, 0x12345678u);
}

struct MatteCase {
    const char* what;
    uint32_t colour, alpha, full;
    uint32_t expected;
};

TEST(PsdColour, WhiteMatteIsTakenOutOfColours)
{
    const MatteCase cases[] = {
        {"white over anything stays white", 255, 128, 255, 255},
        {"half covered", 200, 128, 255, 145},
        {"rounded to the nearer", 240, 100, 255, 217},
        {"no lighter than the matte alone is black", 191, 64, 255, 0},
        {"darker than the matte is clamped, not wrapped", 100, 64, 255, 0},
        {"without alpha the stored colour stays", 77, 0, 255, 77},
        {"opaque stays", 50, 255, 255, 50},
        {"the faintest alpha", 254, 1, 255, 0},
        {"16-bit samples", 0xC000, 0x8000, 65535, 0x8001},
        {"16-bit white", 0xFFFF, 0x0101, 65535, 0xFFFF},
    };
    for (const MatteCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(psd_remove_white_matte(c.colour, c.alpha, c.full), c.expected);
    }
}

TEST(PsdColour, RgbOverWhiteIsConvertedAtTheSamplesPrecision)
{
    // 8-bit: colour 200 at alpha 128; 16-bit: 0xC000 at 0x8000 gives 0x8001,
    // where the high bytes alone (192 at 128) would give 129.
    const std::vector<uint8_t> eight[] = {{200}, {255}, {100}, {128}};
    const std::vector<uint8_t> sixteen[] = {{0xC0, 0x00}, {0xFF, 0xFF}, {0x00, 0x00}, {0x80, 0x00}};
    struct Case {
        int32_t depth;
        const std::vector<uint8_t>* planes;
        psd_argb expected;
    };
    for (const Case& c : {Case{8, eight, psd_make_argb(128, 145, 255, 0)},
                          Case{16, sixteen, psd_make_argb(128, 0x80, 255, 0)}}) {
        SCOPED_TRACE(c.depth);
        psd_planes planes{};
        for (int k = 0; k < 3; ++k) {
            planes.colour[k] = c.planes[k].data();
        }
        planes.alpha = c.planes[3].data();
        planes.width = 1;
        planes.height = 1;
        planes.depth = c.depth;
        psd_argb out = 0;
        ASSERT_EQ(psd_convert_planes(planes, psd_mode_rgb, psd_palette{}, &out), psd_status_done);
        EXPECT_EQ(out, psd_make_argb(c.planes[3][0], c.planes[0][0], c.planes[1][0], c.planes[2][0]))
            << "as stored without the flag";
        planes.over_white = true;
        ASSERT_EQ(psd_convert_planes(planes, psd_mode_rgb, psd_palette{}, &out), psd_status_done);
        EXPECT_EQ(out, c.expected);
    }
}

struct SettleCase {
    const char* what;
    int32_t mode;
    uint16_t channels;
    int16_t colourChannelsFromResources;  // channels - alpha names
    bool marked;                          // a negative layer count
    int16_t colourChannels;
    bool transparency;
};

TEST(PsdColour, MergedPlanesSplitByModeAndMark)
{
    const SettleCase cases[] = {
        {"RGB: a name without a plane leaves blue colour", psd_mode_rgb, 3, 2, false, 3, false},
        {"RGB: a saved selection is no transparency", psd_mode_rgb, 4, 3, false, 3, false},
        {"RGB: the marked plane", psd_mode_rgb, 4, 4, true, 4, true},
        {"RGB: marked, a selection after it", psd_mode_rgb, 5, 4, true, 4, true},
        {"RGB: marked without a plane for it", psd_mode_rgb, 3, 3, true, 3, false},
        {"RGB: an unnamed plane unmarked", psd_mode_rgb, 4, 4, false, 3, false},
        {"grey: the one colour plane named", psd_mode_greyscale, 1, 0, false, 1, false},
        {"grey: marked", psd_mode_greyscale, 2, 2, true, 2, true},
        {"duotone: marked", psd_mode_duotone, 2, 2, true, 2, true},
        {"CMYK: a spot channel", psd_mode_cmyk, 5, 4, false, 4, false},
        {"CMYK: marked", psd_mode_cmyk, 5, 5, true, 5, true},
        {"Lab: marked", psd_mode_lab, 4, 4, true, 4, true},
        {"indexed: never", psd_mode_indexed, 2, 2, true, 1, false},
        {"multichannel: every plane named", psd_mode_multichannel, 3, 0, true, 0, false},
        {"multichannel: more names than planes", psd_mode_multichannel, 3, -2, false, 0, false},
        {"multichannel: four inks", psd_mode_multichannel, 4, 4, false, 4, false},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.what);
        psd_reader reader{};
        reader.colour_mode = c.mode;
        reader.channels = c.channels;
        reader.colour_channels = c.colourChannelsFromResources;
        reader.merged_transparency_marked = c.marked;
        psd_settle_merged_channels(&reader);
        EXPECT_EQ(reader.colour_channels, c.colourChannels);
        EXPECT_EQ(reader.merged_has_transparency, c.transparency);
    }
}

struct StoredColourCase {
    const char* what;
    uint16_t space;
    uint16_t components[4];
    psd_argb expected;
};

TEST(PsdColour, StoredColourStructures)
{
    const StoredColourCase cases[] = {
        {"RGB keeps the high bytes", 0, {0x1200, 0xFFFF, 0x8000, 0}, psd_make_argb(255, 0x12, 0xFF, 0x80)},
        {"HSB without saturation is grey", 1, {0, 0, 0x3200, 0}, psd_make_argb(255, 0x7F, 0x7F, 0x7F)},
        {"CMYK of zero ink is white", 2, {0, 0, 0, 0}, psd_make_argb(255, 255, 255, 255)},
        {"space 3 has no converter", 3, {0x1200, 0, 0, 0}, psd_transparent_white},
        {"a negative space", 0xFFFF, {0, 0, 0, 0}, psd_transparent_white},
        {"space 8 is out of range", 8, {0, 0, 0, 0}, psd_transparent_white},
    };
    for (const StoredColourCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = be16(c.space);
        for (uint16_t component : c.components) {
            bytes += be16(component);
        }
        PsdReaderRun run(bytes);
        EXPECT_EQ(psd_read_colour(&run.Reader()), c.expected);
        EXPECT_EQ(run->consumed, 10);
    }
}

TEST(PsdColour, ConversionHelpers)
{
    psd_argb out = 0;
    const int16_t none[4] = {1, 2, 3, 4};
    EXPECT_EQ(psd_colour_to_argb(5, none, &out), psd_status_unknown_colour_space);
    EXPECT_EQ(out, psd_transparent_white);
    EXPECT_EQ(psd_hsb_to_argb(0, 1.0, 0.5), psd_make_argb(255, 255, 0, 0));
    EXPECT_EQ(psd_hsb_to_argb(120, 1.0, 0.5), psd_make_argb(255, 0, 255, 0));
    EXPECT_EQ(psd_cmyk_to_argb(1.0, 0.0, 0.0, 0.0), psd_make_argb(255, 0, 255, 255));
    EXPECT_EQ(psd_cmyk_to_argb(0.0, 0.0, 0.0, 1.0), psd_make_argb(255, 0, 0, 0));
}

}  // namespace
