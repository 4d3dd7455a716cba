// Descriptor readers: skipping by type, colours, gradients, pattern
// references, points, blend identifiers, techniques and contours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_descriptor.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

std::string colourStop(double red, double green, double blue, const char* kind, int32_t location, int32_t midpoint)
{
    return "Objc" + descObject("Clrt", {descItem(descKey("Clr "), "Objc", descColour(red, green, blue)),
                                        descItem(descKey("Type"), "enum", descEnum("Clry", kind)),
                                        descItem(descKey("Lctn"), "long", be32(static_cast<uint32_t>(location))),
                                        descItem(descKey("Mdpn"), "long", be32(static_cast<uint32_t>(midpoint)))});
}

std::string transparencyStop(double opacity, int32_t location, int32_t midpoint)
{
    return "Objc" + descObject("TrnS", {descItem(descKey("Opct"), "UntF", descUnitDouble("#Prc", opacity)),
                                        descItem(descKey("Lctn"), "long", be32(static_cast<uint32_t>(location))),
                                        descItem(descKey("Mdpn"), "long", be32(static_cast<uint32_t>(midpoint)))});
}

std::string gradientDescriptor()
{
    return descObject(
        "Grdn",
        {descItem(descKey("Nm  "), "TEXT", descUnicode(u"Blue")),
         descItem(descKey("GrdF"), "enum", descEnum("GrdF", "CstS")), descItem(descKey("Intr"), "doub", beF64(4096.7)),
         descItem(descKey("Clrs"), "VlLs",
                  be32(2) + colourStop(10, 20, 30, "FrgC", 0, 50) + colourStop(200, 100, 0, "UsrS", 4096, 25)),
         descItem(descKey("Trns"), "VlLs", be32(1) + transparencyStop(80.6, 2048, 50)),
         descItem(descText("unknownList"), "VlLs", be32(2) + "long" + be32(1) + "bool" + "\x01")});
}

TEST(PsdDescriptor, SkipValueByType)
{
    struct Case {
        const char* type;
        std::string value;
    };
    const std::string nested = descObject("null", {descItem(descKey("Nm  "), "TEXT", descUnicode(u"x")),
                                                   descItem(descText("depth"), "UntF", descUnitDouble("#Pxl", 2))});
    const Case cases[] = {
        {"Objc", nested},
        {"GlbO", nested},
        {"VlLs", be32(3) + "doub" + beF64(1) + "enum" + descEnum("a   ", "b   ") + "Objc" + nested},
        {"TEXT", descUnicode(u"text")},
        {"UntF", descUnitDouble("#Ang", 30)},
        {"doub", beF64(3)},
        {"long", be32(3)},
        {"bool", "\x01"},
        {"enum", descText("someType") + descKey("valu")},
        {"type", descUnicode(u"c") + descKey("Clss")},
        {"GlbC", descUnicode(u"c") + descText("class")},
        {"alis", lengthPrefixed("alias data")},
        {"obj ", be32(6) + "Clss" + descUnicode(u"") + descKey("a   ") + "Enmr" + descUnicode(u"") + descKey("a   ") +
                     descKey("b   ") + descKey("c   ") + "Idnt" + be32(1) + "indx" + be32(2) + "name" +
                     descUnicode(u"n") + "prop" + descUnicode(u"") + descKey("a   ") + descKey("b   ")},
        {"????", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PsdReaderRun run(c.value + "next");
        psd_skip_value(psd_key(reinterpret_cast<const char(&)[5]>(*c.type)), &run.Reader());
        EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    }
}

TEST(PsdDescriptor, ReferenceWithRelativeItem)
{
    PsdReaderRun run(be32(1) + "rele" + descUnicode(u"") + descKey("a   ") + be32(5) + "next");
    psd_skip_reference(&run.Reader());
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
}

TEST(PsdDescriptor, ColourObjectTruncatesItsDoubles)
{
    PsdReaderRun run(descColour(255.9, 128.0, 0.5) + "next");
    EXPECT_EQ(psd_read_colour_object(&run.Reader()), psd_make_argb(255, 255, 128, 0));
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
}

TEST(PsdDescriptor, Gradient)
{
    PsdReaderRun run(gradientDescriptor() + "next");
    psd_gradient gradient{};
    psd_read_gradient(&gradient, &run.Reader());
    EXPECT_EQ(gradient.interpolation, 4096);
    ASSERT_EQ(gradient.name_length, 4);
    EXPECT_EQ(gradient.name[0], static_cast<uint16_t>('B' << 8));
    ASSERT_EQ(gradient.colour_stop_count, 2);
    EXPECT_EQ(gradient.colour_stops[0].colour, psd_make_argb(255, 10, 20, 30));
    EXPECT_EQ(gradient.colour_stops[0].stop_kind, 0);
    EXPECT_EQ(gradient.colour_stops[0].midpoint, 50);
    EXPECT_EQ(gradient.colour_stops[1].stop_kind, 2);
    EXPECT_EQ(gradient.colour_stops[1].location, 4096);
    ASSERT_EQ(gradient.transparency_stop_count, 1);
    EXPECT_EQ(gradient.transparency_stops[0].opacity, 80);
    EXPECT_EQ(gradient.transparency_stops[0].location, 2048);
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    psd_gradient_release(&gradient);
    EXPECT_EQ(gradient.colour_stops, nullptr);
}

TEST(PsdDescriptor, GradientType)
{
    struct Case {
        const char* key;
        int32_t type;
    };
    for (const Case& c :
         {Case{"Lnr ", 0}, Case{"Rdl ", 1}, Case{"Angl", 2}, Case{"Rflc", 3}, Case{"Dmnd", 4}, Case{"Sqre", 0}}) {
        PsdReaderRun run(be32(0) + c.key);
        EXPECT_EQ(psd_read_gradient_type(&run.Reader()), c.type) << c.key;
    }
}

TEST(PsdDescriptor, PatternReferenceAndPoint)
{
    const std::string pattern = descObject("Ptrn", {descItem(descKey("Nm  "), "TEXT", descUnicode(u"Dots")),
                                                    descItem(descKey("Idnt"), "TEXT", descUnicode(u"a1b2-c3")),
                                                    descItem(descKey("Xtra"), "long", be32(9))});
    PsdReaderRun run(pattern + "next");
    psd_pattern_ref reference{};
    psd_read_pattern_ref(&reference, &run.Reader());
    EXPECT_EQ(reference.name_length, 4);
    EXPECT_STREQ(reference.identifier, "a1b2-c3");
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    psd_pattern_ref_release(&reference);

    const std::string point = descObject("Pnt ", {descItem(descKey("Hrzn"), "UntF", descUnitDouble("#Pxl", 12.8)),
                                                  descItem(descKey("Vrtc"), "UntF", descUnitDouble("#Pxl", -4.2)),
                                                  descItem(descKey("Hrzn"), "doub", beF64(99))});
    PsdReaderRun pointRun(point + "next");
    int32_t x = 0, y = 0;
    psd_read_point(&x, &y, &pointRun.Reader());
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(psd_read_key(&pointRun.Reader()), psd_key("next"));
}

TEST(PsdDescriptor, BlendIdentifiersAndTechniques)
{
    struct Case {
        std::string identifier;
        int32_t mode;
    };
    const Case blends[] = {{descText("linearBurn"), 5}, {descText("hardMix"), 16}, {descText("unknown"), 0},
                           {descKey("Mltp"), 3},        {descKey("Lmns"), 22},     {descKey("H   "), 19},
                           {descKey("Nrml"), 0},        {descKey("????"), 0}};
    for (const Case& c : blends) {
        PsdReaderRun run(c.identifier + "next");
        EXPECT_EQ(psd_read_descriptor_blend(&run.Reader()), c.mode);
        EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    }
    const Case techniques[] = {
        {descKey("SfBL"), 0}, {descKey("PrBL"), 1}, {descKey("Slmt"), 2}, {descKey("Othr"), 0}, {descText("soft"), 0}};
    for (const Case& c : techniques) {
        PsdReaderRun run(c.identifier + "next");
        EXPECT_EQ(psd_read_technique(&run.Reader()), c.mode);
        EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    }
}

std::vector<uint8_t> contourOf(const std::vector<ContourPoint>& points)
{
    PsdReaderRun run(descContour(points) + "next");
    std::vector<uint8_t> table(256);
    psd_identity_contour(table.data());
    psd_read_contour(table.data(), &run.Reader());
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    return table;
}

TEST(PsdDescriptor, StraightContourIsTheIdentity)
{
    const std::vector<uint8_t> table = contourOf({{0, 0, false}, {255, 255, false}});
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table[static_cast<size_t>(i)], i);
    }
}

TEST(PsdDescriptor, ContourEndsAreFlatAndPointsExact)
{
    const std::vector<uint8_t> table = contourOf({{40, 10, false}, {128, 200, false}, {200, 30, false}});
    EXPECT_EQ(table[0], 10);
    EXPECT_EQ(table[39], 10);
    EXPECT_EQ(table[128], 200);
    EXPECT_EQ(table[255], 30);
    EXPECT_EQ(table[220], 30);
}

TEST(PsdDescriptor, CornerPointCutsTheCurveThere)
{
    // Behind a corner the first segment does not see the third point.
    const auto rising = contourOf({{0, 0, false}, {128, 200, true}, {255, 255, false}});
    const auto falling = contourOf({{0, 0, false}, {128, 200, true}, {255, 0, false}});
    for (int i = 0; i <= 128; ++i) {
        EXPECT_EQ(rising[static_cast<size_t>(i)], falling[static_cast<size_t>(i)]) << i;
    }
    const auto smoothRising = contourOf({{0, 0, false}, {128, 200, false}, {255, 255, false}});
    const auto smoothFalling = contourOf({{0, 0, false}, {128, 200, false}, {255, 0, false}});
    int differing = 0;
    for (int i = 0; i < 128; ++i) {
        differing += smoothRising[static_cast<size_t>(i)] != smoothFalling[static_cast<size_t>(i)] ? 1 : 0;
    }
    EXPECT_GT(differing, 10);
}

TEST(PsdDescriptor, DeepNestingAndEndlessCountsEndTheWalk)
{
    // Descriptors inside lists a thousand deep, then a list claiming two
    // billion elements of a type that takes no bytes.
    std::string deep;
    for (int i = 0; i < 1000; ++i) {
        deep += "VlLs" + be32(1);
    }
    PsdReaderRun nested(deep.substr(4) + "long" + be32(1));
    psd_skip_list(&nested.Reader());
    PsdReaderRun endless(be32(0x7FFFFFFF) + "????");
    psd_skip_list(&endless.Reader());
    EXPECT_TRUE(psd_exhausted(&endless.Reader()));
    PsdReaderRun descriptor(descUnicode(u"") + descKey("null") + be32(0x7FFFFFFF));
    psd_skip_descriptor(&descriptor.Reader());
    EXPECT_TRUE(psd_exhausted(&descriptor.Reader()));
    EXPECT_EQ(descriptor->descriptor_depth, 0);
}

}  // namespace
