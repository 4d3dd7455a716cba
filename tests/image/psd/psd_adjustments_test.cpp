// Adjustment and fill layers: each block read into its record, the layer's
// kind and adjustment flag, and the version and signature checks.
#include <gtest/gtest.h>

#include <string>

#include "image/psd/psd_adjustments.h"
#include "image/psd/psd_colour.h"
#include "image/psd/psd_layers.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// One block handed to its handler, with a marker after it that shows how
// far the handler read.
class BlockRun {
public:
    // The key parameter takes exactly four characters and the closing null. A negative length
    // means the true size of the data; another value lets a block claim more or less than it
    // holds. The handler runs here, so a test reads status and layer straight away.
    BlockRun(const char (&key)[5], const std::string& data, int32_t length = -1) : run_(data + "next")
    {
        status = psd_read_adjustment(&run_.Reader(), &layer, psd_key(key),
                                     length < 0 ? static_cast<int32_t>(data.size()) : length);
    }
    // Releases the layer whatever the status was, because a handler that fails may already have
    // put its record in the list.
    ~BlockRun() { psd_layer_release(&layer); }
    // A copy would hold the same entry pointers and release them a second time.
    BlockRun(const BlockRun&) = delete;
    BlockRun& operator=(const BlockRun&) = delete;

    // Gives the single record the handler stored. The cast checks nothing, so type and Record must
    // be a matching pair; a mismatch in type is reported but does not stop the cast. The reference
    // is good as long as the BlockRun exists.
    template <class Record> const Record& Entry(int32_t type) const
    {
        EXPECT_EQ(layer.entry_count, 1);
        EXPECT_EQ(layer.entry_types[0], type);
        return *static_cast<const Record*>(layer.entries[0]);
    }
    // True when the next four bytes are the marker, meaning the handler took neither too little
    // nor too much. It consumes the marker, so it can be asked once per block.
    bool ReadAll() { return psd_read_key(&run_.Reader()) == psd_key("next"); }

    // Starts zeroed, so the entry count is 0 before the handler adds its record.
    psd_layer layer{};
    psd_status status = psd_status_done;

private:
    PsdReaderRun run_;
};

// Each entry is five 16-bit values, 10 bytes: input floor, input ceiling, output floor, output
// ceiling and gamma in hundredths. The floor equals the index and gamma is 100 + index, so an
// entry read at the wrong place gives itself away.
std::string levelEntries(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes +=
            be16(static_cast<uint16_t>(i)) + be16(255) + be16(0) + be16(255) + be16(static_cast<uint16_t>(100 + i));
    }
    return bytes;
}

TEST(PsdAdjustments, LevelsWithAndWithoutTheirExtraPart)
{
    // Version word plus 29 entries make 2 + 290 = 292 bytes, the size of a block without the extra
    // part.
    const std::string plain = be16(2) + levelEntries(29);
    BlockRun exact("levl", plain);
    ASSERT_EQ(exact.status, psd_status_done);
    EXPECT_EQ(exact.layer.kind, psd_layer_levels);
    EXPECT_TRUE(exact.layer.adjustment);
    const auto& levels = exact.Entry<psd_levels>(psd_entry_levels);
    EXPECT_EQ(levels.levels[28].input_floor, 28);
    // Entry 3 stores 103, which becomes 1.03.
    EXPECT_FLOAT_EQ(levels.levels[3].gamma, 1.03f);
    EXPECT_EQ(levels.extra_count, 0);

    // The claimed 294 bytes leave two after the 292 that are needed, too few for the extra part's
    // signature, so the length itself is the fault.
    BlockRun oneMore("levl", plain + "x", 294);
    EXPECT_EQ(oneMore.status, psd_status_levels_length);

    // The count of 31 includes the 29 entries already read, so two more follow and extra_count is
    // 2.
    BlockRun extra("levl", plain + "Lvls" + be16(3) + be16(31) + levelEntries(2));
    ASSERT_EQ(extra.status, psd_status_done);
    const auto& withExtra = extra.Entry<psd_levels>(psd_entry_levels);
    ASSERT_EQ(withExtra.extra_count, 2);
    EXPECT_EQ(withExtra.extra_levels[1].input_floor, 1);
    EXPECT_TRUE(extra.ReadAll());
}

// Each block has one wrong item and is otherwise well formed up to that point: the main version,
// the signature of the extra part, then its version. The temporary BlockRun lives to the end of
// the statement, long enough for its status to be compared.
TEST(PsdAdjustments, LevelsChecks)
{
    const std::string plain = levelEntries(29);
    EXPECT_EQ(BlockRun("levl", be16(1) + plain).status, psd_status_levels_version);
    EXPECT_EQ(BlockRun("levl", be16(2) + plain + "Lvlx" + be16(3) + be16(29)).status,
              psd_status_levels_extra_signature);
    EXPECT_EQ(BlockRun("levl", be16(2) + plain + "Lvls" + be16(2) + be16(29)).status, psd_status_levels_extra_version);
}

// A 16-bit point count, then the points. The first number of each pair is the output and the
// second the input, the order in which the block stores them.
std::string curvePoints(const std::vector<std::pair<uint16_t, uint16_t>>& points)
{
    std::string bytes = be16(static_cast<uint16_t>(points.size()));
    for (const auto& point : points) {
        bytes += be16(point.first) + be16(point.second);
    }
    return bytes;
}

TEST(PsdAdjustments, CurvesForTheChannelsOfTheBitmap)
{
    // The bitmap 0x5 has bits 0 and 2 set, so the two curves that follow belong to channels 0 and
    // 2. The single leading byte stands before the version.
    const std::string first = std::string(1, '\0') + be16(1) + be32(0x5) + curvePoints({{0, 0}, {255, 255}}) +
                              curvePoints({{10, 20}, {30, 40}, {50, 60}});
    BlockRun only("curv", first);
    ASSERT_EQ(only.status, psd_status_done);
    EXPECT_EQ(only.layer.kind, psd_layer_curves);
    EXPECT_TRUE(only.layer.adjustment);
    const auto& curves = only.Entry<psd_curves>(psd_entry_curves);
    ASSERT_EQ(curves.curve_count, 2);
    EXPECT_EQ(curves.curves[0].channel, 0);
    EXPECT_EQ(curves.curves[1].channel, 2);
    EXPECT_EQ(curves.curves[1].point_count, 3);
    // Output before input: the third point is stored as 50, 60, so 50 is the output and 60 the
    // input.
    EXPECT_EQ(curves.curves[1].outputs[2], 50);
    EXPECT_EQ(curves.curves[1].inputs[2], 60);

    // The second part names the channel in front of each curve instead of using a bitmap. Here it
    // says the same as the first part, and the layer remains an adjustment.
    const std::string repeat = "Crv " + be16(4) + be32(2) + be16(0) + curvePoints({{0, 0}, {255, 255}}) + be16(2) +
                               curvePoints({{10, 20}, {30, 40}, {50, 60}});
    BlockRun same("curv", first + repeat);
    ASSERT_EQ(same.status, psd_status_done);
    EXPECT_TRUE(same.layer.adjustment);

    // The last number of channel 0 is 254 where the first part has 255. The block still reads
    // without an error, but the disagreement clears the adjustment flag.
    const std::string differing = "Crv " + be16(4) + be32(2) + be16(0) + curvePoints({{0, 0}, {255, 254}}) + be16(2) +
                                  curvePoints({{10, 20}, {30, 40}, {50, 60}});
    BlockRun other("curv", first + differing);
    EXPECT_EQ(other.status, psd_status_done);
    EXPECT_FALSE(other.layer.adjustment);
}

// The main version, the signature of the second part and its version are each wrong in turn. One
// curve with one point is enough to reach the second part.
TEST(PsdAdjustments, CurvesChecks)
{
    const std::string first = std::string(1, '\0') + be16(1) + be32(0x1) + curvePoints({{0, 0}});
    EXPECT_EQ(BlockRun("curv", std::string(1, '\0') + be16(2) + be32(0)).status, psd_status_curves_version);
    EXPECT_EQ(BlockRun("curv", first + "Crvx" + be16(4) + be32(1)).status, psd_status_curves_extra_signature);
    EXPECT_EQ(BlockRun("curv", first + "Crv " + be16(3) + be32(1)).status, psd_status_curves_extra_version);
}

// These blocks begin directly with their values, without a version word, so there is no version
// status to test here.
TEST(PsdAdjustments, SmallAdjustments)
{
    BlockRun brightness("brit", be16(10) + be16(20) + be16(127) + "\x01");
    ASSERT_EQ(brightness.status, psd_status_done);
    const auto& bc = brightness.Entry<psd_brightness_contrast>(psd_entry_brightness_contrast);
    EXPECT_EQ(bc.contrast, 20);
    EXPECT_EQ(bc.lab_only, 1);
    EXPECT_EQ(brightness.layer.kind, psd_layer_brightness_contrast);

    std::string balance;
    // Nine values in three groups of three, one group per tone range. Index 1 of cyan_red is
    // therefore the fourth value, and index 2 of yellow_blue the ninth.
    for (uint16_t v = 1; v <= 9; ++v) {
        balance += be16(v);
    }
    // The explicit size of 2 keeps the leading zero byte, at which a plain literal would end.
    BlockRun colourBalance("blnc", balance + std::string("\x00\x01", 2));
    const auto& cb = colourBalance.Entry<psd_colour_balance>(psd_entry_colour_balance);
    EXPECT_EQ(cb.cyan_red[1], 4);
    EXPECT_EQ(cb.yellow_blue[2], 9);
    EXPECT_EQ(cb.preserve_luminosity, 1);
    EXPECT_TRUE(colourBalance.ReadAll());

    // The second word has no field checked here, but it must be consumed for the marker to come
    // next.
    BlockRun threshold("thrs", be16(128) + be16(0));
    EXPECT_EQ(threshold.Entry<psd_threshold>(psd_entry_threshold).level, 128);
    EXPECT_EQ(threshold.layer.kind, psd_layer_threshold);
    EXPECT_TRUE(threshold.ReadAll());
    BlockRun posterize("post", be16(4) + be16(0));
    EXPECT_EQ(posterize.Entry<psd_posterize>(psd_entry_posterize).levels, 4);
    EXPECT_EQ(posterize.layer.kind, psd_layer_posterize);
}

TEST(PsdAdjustments, VersionedAdjustments)
{
    // Version 2, the colorize byte and a filler byte, then three values for colorizing and three
    // for the master setting.
    std::string hue =
        be16(2) + std::string("\x01\x00", 2) + be16(11) + be16(12) + be16(13) + be16(21) + be16(22) + be16(23);
    for (uint16_t r = 0; r < 6; ++r) {
        // Seven words per colour range: four bounds equal to the range number, then three
        // settings. Range 4 has 300 + 4 = 304 as its third setting.
        hue += be16(r) + be16(r) + be16(r) + be16(r) + be16(100 + r) + be16(200 + r) + be16(300 + r);
    }
    BlockRun hueSaturation("hue2", hue);
    ASSERT_EQ(hueSaturation.status, psd_status_done);
    const auto& hs = hueSaturation.Entry<psd_hue_saturation>(psd_entry_hue_saturation);
    EXPECT_EQ(hs.colorize, 1);
    EXPECT_EQ(hs.master_lightness, 23);
    EXPECT_EQ(hs.ranges[5][3], 5);
    EXPECT_EQ(hs.settings[4][2], 304);
    EXPECT_TRUE(hueSaturation.ReadAll());

    std::string selective = be16(1) + be16(1);
    for (uint16_t plate = 0; plate < 10; ++plate) {
        // Ten plates of four inks, with the tens telling the ink and the units the plate. Black of
        // plate 9 is 30 + 9 = 39.
        selective += be16(plate) + be16(10 + plate) + be16(20 + plate) + be16(30 + plate);
    }
    BlockRun sc("selc", selective);
    const auto& sel = sc.Entry<psd_selective_colour>(psd_entry_selective_colour);
    EXPECT_EQ(sel.method, 1);
    EXPECT_EQ(sel.black[9], 39);

    std::string mixer = be16(1) + be16(1);
    for (uint16_t group = 0; group < 4; ++group) {
        for (uint16_t j = 0; j < 5; ++j) {
            // The block is stored group by group, but the record is indexed by value first and
            // group second. Value 4 of group 2 is 10 * 2 + 4 = 24 and is found at values[4][2].
            mixer += be16(static_cast<uint16_t>(10 * group + j));
        }
    }
    BlockRun cm("mixr", mixer);
    const auto& mix = cm.Entry<psd_channel_mixer>(psd_entry_channel_mixer);
    EXPECT_EQ(mix.monochrome, 1);
    EXPECT_EQ(mix.values[4][2], 24);
    EXPECT_EQ(mix.values[0][3], 30);

    // The three coordinates are fixed-point numbers with eight fraction bits: 1024 / 256 = 4,
    // 0xFFFFFF00 is -256 as a signed number and gives -1, and 300 / 256 is cut to 1.
    BlockRun pf("phfl", be16(3) + be32(1024) + be32(0xFFFFFF00) + be32(300) + be32(25) + std::string("\x01\x00", 2));
    const auto& photo = pf.Entry<psd_photo_filter>(psd_entry_photo_filter);
    EXPECT_EQ(photo.x, 4);
    EXPECT_EQ(photo.y, -1);
    EXPECT_EQ(photo.z, 1);
    EXPECT_EQ(photo.density, 25);
    EXPECT_TRUE(photo.preserve_luminosity);
    EXPECT_EQ(pf.layer.kind, psd_layer_photo_filter);

    // Pairs a block key with the status its handler must return for an unknown version.
    struct Case {
        const char* key;
        psd_status status;
    };
    for (const Case& c :
         {Case{"hue2", psd_status_hue_saturation_version}, Case{"selc", psd_status_selective_colour_version},
          Case{"mixr", psd_status_channel_mixer_version}, Case{"phfl", psd_status_photo_filter_version},
          Case{"grdm", psd_status_gradient_map_version}}) {
        SCOPED_TRACE(c.key);
        // The version 9 is refused in all five blocks, and the 40 zero bytes keep a lack of data
        // from being the cause. The cast restores the array type the constructor asks for, so the
        // keys in this table must be four characters long.
        BlockRun bad(reinterpret_cast<const char(&)[5]>(*c.key), be16(9) + std::string(40, '\0'));
        EXPECT_EQ(bad.status, c.status);
        // The record stays in the list for the release.
        EXPECT_EQ(bad.layer.entry_count, 1);
        // The flag has to stay clear when the version is refused, so a layer with a half-read
        // record does not count as an adjustment.
        EXPECT_FALSE(bad.layer.adjustment);
    }
}

std::string gradientMapHead()
{
    // A colour is a colour-space word and four 16-bit components. With space 0 they are red,
    // green, blue and an unused one, and the high byte is kept: 0xFF00 becomes 255.
    const std::string colour = be16(0) + be16(0xFF00) + be16(0) + be16(0) + be16(0);
    // Everything up to the transparency stops: version, reverse and dither bytes, a name of two
    // UTF-16 letters, two colour stops at 0 and 4096, and one transparency stop with opacity 100.
    // The tests append different endings to it.
    return be16(1) + std::string("\x01\x00", 2) + be32(2) + be16('g') + be16('m') + be16(2) + be32(0) + be32(50) +
           colour + be16(0) + be32(4096) + be32(50) + colour + be16(0) + be16(1) + be32(0) + be32(50) + be16(100);
}

TEST(PsdAdjustments, GradientMap)
{
    // Two zero words end the block without the expansion part, and the handler must stop right
    // after them.
    BlockRun plain("grdm", gradientMapHead() + be16(0) + be16(0));
    ASSERT_EQ(plain.status, psd_status_done);
    const auto& map = plain.Entry<psd_gradient_map>(psd_entry_gradient_map);
    EXPECT_TRUE(map.reverse);
    EXPECT_FALSE(map.dither);
    EXPECT_EQ(map.name_length, 2);
    ASSERT_EQ(map.colour_stop_count, 2);
    EXPECT_EQ(map.colour_stops[1].location, 4096);
    EXPECT_EQ(map.colour_stops[0].colour, psd_make_argb(255, 255, 0, 0));
    // The word stored after the colour is 0 while the record holds 2, so the kind is translated on
    // reading and not copied.
    EXPECT_EQ(map.colour_stops[0].stop_kind, 2);
    ASSERT_EQ(map.transparency_stop_count, 1);
    EXPECT_EQ(map.transparency_stops[0].opacity, 100);
    EXPECT_TRUE(plain.ReadAll());
    EXPECT_EQ(plain.layer.kind, psd_layer_gradient_map);

    // The word 32 is the size of what follows it up to the final word: 2 + 4 + 2 + 2 + 4 + 2 + 8 +
    // 8. The seed 77, the roughness 2048 and the two limit colours are given distinct values so
    // that a shift by one word is noticed.
    const std::string expansion = be16(1) + be16(0) + be16(32) + be16(1) + be32(77) + be16(1) + be16(0) + be32(2048) +
                                  be16(0) + be16(0x1000) + be16(0x2000) + be16(0x3000) + be16(0) + be16(0x4000) +
                                  be16(0x5000) + be16(0x6000) + be16(0) + be16(0);
    BlockRun expanded("grdm", gradientMapHead() + expansion);
    ASSERT_EQ(expanded.status, psd_status_done);
    const auto& full = expanded.Entry<psd_gradient_map>(psd_entry_gradient_map);
    EXPECT_EQ(full.random_seed, 77);
    EXPECT_EQ(full.roughness, 2048);
    // The limit colours are cut to their high bytes as well: 0x1000 becomes 0x10.
    EXPECT_EQ(full.min_colour, psd_make_argb(255, 0x10, 0x20, 0x30));
    EXPECT_EQ(full.max_colour, psd_make_argb(255, 0x40, 0x50, 0x60));
    EXPECT_TRUE(expanded.ReadAll());
}

// A version of 16, then a descriptor whose one item is a colour object. The record keeps the
// descriptor's class and the colour.
TEST(PsdAdjustments, SolidColourReadsItsDescriptorByPosition)
{
    const std::string block = be32(16) + descObject("null", {descItem(descKey("Clr "), "Objc", descColour(1, 2, 3))});
    BlockRun solid("SoCo", block);
    ASSERT_EQ(solid.status, psd_status_done);
    const auto& record = solid.Entry<psd_solid_colour>(psd_entry_solid_colour);
    EXPECT_EQ(record.class_id, psd_key("null"));
    EXPECT_EQ(record.colour, psd_make_argb(255, 1, 2, 3));
    EXPECT_EQ(solid.layer.kind, psd_layer_solid_colour);
    // A fill layer supplies its own colour instead of changing what lies below, so it is not
    // flagged as an adjustment.
    EXPECT_FALSE(solid.layer.adjustment);
    EXPECT_TRUE(solid.ReadAll());
    // Replaces just the four version bytes; the descriptor after them is the valid one.
    EXPECT_EQ(BlockRun("SoCo", be32(15) + block.substr(4)).status, psd_status_solid_colour_version);
}

TEST(PsdAdjustments, GradientFill)
{
    // A gradient object nested inside the fill's descriptor, to show that its fields arrive in the
    // record's own gradient part.
    const std::string gradient = descObject("Grdn", {descItem(descKey("Intr"), "doub", beF64(2048))});
    // Align is stored as false and scale as 150.7 because the defaults are true and 100; a skipped
    // item would otherwise go unnoticed. The offset object has no field checked here, but it must
    // be read through to reach the marker.
    const std::string items = descObject(
        "null",
        {descItem(descKey("Angl"), "UntF", descUnitDouble("#Ang", -45.5)),
         descItem(descKey("Type"), "enum", descEnum("GrdT", "Rdl ")), descItem(descKey("Rvrs"), "bool", "\x01"),
         descItem(descKey("Dthr"), "bool", "\x01"), descItem(descKey("Algn"), "bool", std::string(1, '\0')),
         descItem(descKey("Scl "), "UntF", descUnitDouble("#Prc", 150.7)), descItem(descKey("Grad"), "Objc", gradient),
         descItem(descKey("Ofst"), "Objc", descObject("Pnt ", {}))});
    BlockRun fill("GdFl", be32(16) + items);
    ASSERT_EQ(fill.status, psd_status_done);
    const auto& record = fill.Entry<psd_gradient_fill>(psd_entry_gradient_fill);
    EXPECT_DOUBLE_EQ(record.angle, -45.5);
    EXPECT_EQ(record.gradient_type, 1);
    EXPECT_TRUE(record.reverse);
    EXPECT_TRUE(record.dither);
    EXPECT_FALSE(record.align);
    // The percentage is cut to a whole number, not rounded: 150.7 gives 150. The angle above keeps
    // its fraction.
    EXPECT_EQ(record.scale, 150);
    EXPECT_EQ(record.gradient.interpolation, 2048);
    EXPECT_EQ(fill.layer.kind, psd_layer_gradient_fill);
    EXPECT_TRUE(fill.ReadAll());

    // An empty descriptor is valid, and the fields it does not set keep their defaults.
    BlockRun defaults("GdFl", be32(16) + descObject("null", {}));
    const auto& plain = defaults.Entry<psd_gradient_fill>(psd_entry_gradient_fill);
    EXPECT_EQ(plain.scale, 100);
    EXPECT_TRUE(plain.align);
    // Nothing follows the version here, so the version has to be checked before the descriptor is
    // read.
    EXPECT_EQ(BlockRun("GdFl", be32(1)).status, psd_status_gradient_fill_version);
}

TEST(PsdAdjustments, PatternFill)
{
    // The identifier is stored as UTF-16 text and compared below as a narrow string, so the reader
    // converts it.
    const std::string pattern = descObject("Ptrn", {descItem(descKey("Idnt"), "TEXT", descUnicode(u"id-7"))});
    BlockRun fill("PtFl",
                  be32(16) + descObject("null", {descItem(descKey("Ptrn"), "Objc", pattern),
                                                 descItem(descKey("Scl "), "UntF", descUnitDouble("#Prc", 75))}));
    ASSERT_EQ(fill.status, psd_status_done);
    const auto& record = fill.Entry<psd_pattern_fill>(psd_entry_pattern_fill);
    EXPECT_STREQ(record.pattern.identifier, "id-7");
    EXPECT_EQ(record.scale, 75);
    EXPECT_EQ(fill.layer.kind, psd_layer_pattern_fill);
    EXPECT_TRUE(fill.ReadAll());
    // Version 0 with no descriptor after it must report the version, not missing data.
    EXPECT_EQ(BlockRun("PtFl", be32(0)).status, psd_status_pattern_fill_version);
}

}  // namespace
