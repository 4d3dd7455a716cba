// Layer effects in both stored forms: the fixed layout and the descriptor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_effects.h"
#include "image/psd/psd_layers.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// Parses one effects block and holds the layer it fills for the length of a test. The bytes go to
// a reader with the word "next" appended; the constructor runs one of the two effects parsers, and
// the test then looks at status, at the entry through Effects() and at the reader's position
// through ReadAll(). The object owns whatever the parser hung on the layer, so the reference from
// Effects() is valid only while the object lives.
class EffectsRun {
public:
    // The flag picks the parser: true for the descriptor form, false for the fixed layout. run_ is
    // built in the initialiser list, so the reader exists before the body uses it, and layer has
    // already been zeroed by its own initialiser.
    EffectsRun(bool descriptorForm, const std::string& data) : run_(data + "next")
    {
        status =
            descriptorForm ? psd_read_object_effects(&run_.Reader(), &layer) : psd_read_effects(&run_.Reader(), &layer);
    }
    // The body runs before the members are destroyed, so the layer is released while the reader
    // still exists.
    ~EffectsRun() { psd_layer_release(&layer); }
    // A copy would hold the same entry pointers, and both destructors would then release them.
    EffectsRun(const EffectsRun&) = delete;
    EffectsRun& operator=(const EffectsRun&) = delete;

    const psd_effects& Effects() const
    {
        // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and
        // so cannot be used where a reference must be returned.
        EXPECT_EQ(layer.entry_count, 1);
        return *static_cast<const psd_effects*>(layer.entries[0]);
    }
    // Succeeds only if the parser stopped exactly at the end of the block, since one byte too few
    // or too many shifts the four characters read here. It consumes the marker, so it can be asked
    // once per object, after the parse.
    bool ReadAll() { return psd_read_key(&run_.Reader()) == psd_key("next"); }

    psd_layer layer{};
    psd_status status = psd_status_done;

private:
    PsdReaderRun run_;
};

// Ten bytes: a zero word, three components and another zero word. Each 8-bit component sits in the
// high byte of its 16-bit word, so 10 is stored as 0x0A00 and is expected back as 10.
std::string rgbColour(uint8_t red, uint8_t green, uint8_t blue)
{
    return be16(0) + be16(static_cast<uint16_t>(red << 8)) + be16(static_cast<uint16_t>(green << 8)) +
           be16(static_cast<uint16_t>(blue << 8)) + be16(0);
}

std::string commonState()
{
    // The stored size 7 covers the 4-byte version and the three bytes after it. Those three need
    // an explicit length, as a plain literal would end at its first zero byte.
    return "8BIMcmnS" + be32(7) + be32(0) + std::string("\x01\x00\x00", 3);
}

// Builds a drop shadow ("dsdw") or inner shadow ("isdw") block. Any non-zero last argument spoils
// the signature in front of the blend key, which the failure test uses; the version is written as
// given, so unsupported ones can be produced too.
std::string fixedShadow(const char* key, uint32_t version, uint32_t blendVersionSignature = 0)
{
    // The size is 4 for the version, 16 for the four measures, 2 + 10 for the zero word and colour
    // less the 2 already in the measures, 8 for the blend mode and 3 flag bytes, 41 in all;
    // version 2 adds a 10-byte colour for 51. Byte for byte the measures equal the 32-bit values
    // 7, 40, 90 and 12 shifted left by 16, so the wanted number is in the upper half.
    std::string block = std::string("8BIM") + key + be32(version == 2 ? 51 : 41) + be32(version) + be16(7) + be32(40) +
                        be32(90) + be32(12) + be16(0) + rgbColour(10, 20, 30);
    block += blendVersionSignature == 0 ? std::string("8BIMmul ") : std::string("XXXXmul ");
    // Enabled, no global light, opacity 0x80, in that order; the zero in the middle is why the
    // length is given.
    block += std::string("\x01\x00\x80", 3);
    if (version == 2) {
        block += rgbColour(1, 2, 3);
    }
    return block;
}

// The size field is left at 0 although content follows. Blocks built this way are read back to
// back in the tests, so the parser has to find the end of a glow from its key and version, not
// from the stored size.
std::string fixedGlow(const char* key, uint32_t version, uint8_t invert)
{
    std::string block = std::string("8BIM") + key + be32(0) + be32(version) + be32(9) + be32(3) + rgbColour(5, 6, 7) +
                        "8BIMscrn" + std::string("\x01\x40", 2);
    if (version == 2) {
        // Only a version 2 inner glow has this byte, and it comes before the native colour.
        // Writing it for an outer glow would shift that colour by one byte.
        if (std::string(key) == "iglw") {
            block += static_cast<char>(invert);
        }
        block += rgbColour(8, 9, 10);
    }
    return block;
}

// As with the glows, the size stays 0. The highlight's blend mode and colour each come before the
// shadow's, and version 2 appends the two native colours in the same order.
std::string fixedBevel(uint32_t version)
{
    // The six closing bytes are style 2, highlight opacity 0x99, shadow opacity 0x88, enabled, no
    // global light and direction 1. Unequal opacities reveal a swap of the two.
    std::string block = "8BIMbevl" + be32(0) + be32(version) + be32(135) + be32(8) + be32(2) + "8BIMscrn" + "8BIMmul " +
                        rgbColour(255, 255, 0) + rgbColour(0, 0, 255) + std::string("\x02\x99\x88\x01\x00\x01", 6);
    if (version == 2) {
        block += rgbColour(1, 1, 1) + rgbColour(2, 2, 2);
    }
    return block;
}

// The second colour is the native one and is written for every version. Its green is 254 against
// 255 in the first, so taking the wrong one for the main colour shows up in the comparison.
std::string fixedSolidFill(uint32_t version)
{
    return "8BIMsofi" + be32(0) + be32(version) + "8BIMover" + rgbColour(0, 255, 0) + std::string("\x7F\x01", 2) +
           rgbColour(0, 254, 0);
}

// Wraps effect blocks in the fixed layout's header: version 0, then a 16-bit count taken from the
// list. The common state block counts as one of them, so a list of it and one shadow stores 2.
std::string lrfx(const std::vector<std::string>& effects)
{
    std::string block = be16(0) + be16(static_cast<uint16_t>(effects.size()));
    for (const std::string& effect : effects) {
        block += effect;
    }
    return block;
}

// Runs a version 0 drop shadow and a version 2 inner shadow through the same builder, so the two
// versions and both shadow keys are covered.
TEST(PsdEffects, FixedDropShadowReadsANativeColourOnlyInVersionTwo)
{
    EffectsRun v0(false, lrfx({commonState(), fixedShadow("dsdw", 0)}));
    ASSERT_EQ(v0.status, psd_status_done);
    const psd_effects& effects = v0.Effects();
    EXPECT_EQ(v0.layer.entry_types[0], psd_entry_effects);
    // Two blocks were stored, the common state and the shadow; the count is of blocks, not of
    // visible effects.
    EXPECT_EQ(effects.effect_count, 2);
    EXPECT_TRUE(effects.visible);
    EXPECT_TRUE(effects.present[psd_effect_drop_shadow]);
    // True although the key occurs once, so this flag does not tell a repeated effect from a
    // single one.
    EXPECT_TRUE(effects.present_again[psd_effect_drop_shadow]);
    EXPECT_FALSE(effects.present[psd_effect_inner_shadow]);
    const psd_shadow& shadow = effects.drop_shadow;
    EXPECT_EQ(shadow.size, 7);
    EXPECT_EQ(shadow.spread, 40);
    EXPECT_EQ(shadow.angle, 90);
    EXPECT_EQ(shadow.distance, 12);
    EXPECT_EQ(shadow.colour, psd_make_argb(255, 10, 20, 30));
    // Version 0 stores no native colour, and the field then holds opaque black rather than a copy
    // of the main colour.
    EXPECT_EQ(shadow.native_colour, psd_make_argb(255, 0, 0, 0));
    EXPECT_EQ(shadow.blend_mode, 3);
    EXPECT_TRUE(shadow.enabled);
    EXPECT_FALSE(shadow.use_global_light);
    EXPECT_EQ(shadow.opacity, 0x80);
    // The fixed layout as built here carries no contour, so the table must be the straight line in
    // which each index maps to itself.
    EXPECT_EQ(shadow.contour[200], 200);
    EXPECT_TRUE(v0.ReadAll());

    EffectsRun v2(false, lrfx({fixedShadow("isdw", 2)}));
    ASSERT_EQ(v2.status, psd_status_done);
    EXPECT_EQ(v2.Effects().inner_shadow.native_colour, psd_make_argb(255, 1, 2, 3));
    EXPECT_TRUE(v2.ReadAll());
}

TEST(PsdEffects, FixedGlowsBevelAndSolidFill)
{
    // Four blocks in a row, each with a stored size of 0, test that every parser stops at the
    // right byte: an error in one would make the next signature fail.
    EffectsRun run(false, lrfx({fixedGlow("oglw", 2, 0), fixedGlow("iglw", 2, 1), fixedBevel(2), fixedSolidFill(2)}));
    ASSERT_EQ(run.status, psd_status_done);
    const psd_effects& effects = run.Effects();
    EXPECT_EQ(effects.outer_glow.size, 9);
    EXPECT_EQ(effects.outer_glow.spread, 3);
    EXPECT_EQ(effects.outer_glow.opacity, 0x40);
    EXPECT_EQ(effects.outer_glow.native_colour, psd_make_argb(255, 8, 9, 10));
    // The outer glow has no invert byte and still gets source 1. For the inner glow the source is
    // the opposite of the byte: invert 1 gives 0 here, and invert 0 gives 1 in the second run
    // below.
    EXPECT_EQ(effects.outer_glow.source, 1);
    EXPECT_EQ(effects.inner_glow.source, 0);
    EXPECT_EQ(effects.bevel.angle, 135);
    EXPECT_EQ(effects.bevel.highlight_mode, 7);
    EXPECT_EQ(effects.bevel.shadow_mode, 3);
    EXPECT_EQ(effects.bevel.style, 2);
    EXPECT_EQ(effects.bevel.highlight_opacity, 0x99);
    EXPECT_EQ(effects.bevel.shadow_opacity, 0x88);
    EXPECT_TRUE(effects.bevel.enabled);
    EXPECT_FALSE(effects.bevel.use_global_light);
    EXPECT_EQ(effects.bevel.direction, 1);
    // Checking the second native colour also covers the first, as it can only be right if the ten
    // bytes before it were consumed.
    EXPECT_EQ(effects.bevel.native_shadow_colour, psd_make_argb(255, 2, 2, 2));
    EXPECT_EQ(effects.colour_overlay.blend_mode, 10);
    EXPECT_EQ(effects.colour_overlay.colour, psd_make_argb(255, 0, 255, 0));
    EXPECT_EQ(effects.colour_overlay.opacity, 0x7F);
    EXPECT_TRUE(effects.present[psd_effect_bevel]);
    EXPECT_TRUE(effects.present[psd_effect_colour_overlay]);
    EXPECT_TRUE(run.ReadAll());

    EffectsRun plain(false, lrfx({fixedGlow("iglw", 2, 0)}));
    EXPECT_EQ(plain.Effects().inner_glow.source, 1);
}

// Each case spoils one field and expects the status that belongs to it, so a check that moves or
// reports another code is noticed.
TEST(PsdEffects, FixedLayoutChecks)
{
    struct Case {
        const char* what;
        std::string data;
        psd_status status;
    };
    // The "cut key" case does not run out of input: EffectsRun appends "next", so the key is read
    // as "dsne" and refused as unknown. Shadow version 1 lies between the accepted 0 and 2, which
    // shows that the check is no simple upper limit.
    const Case cases[] = {
        {"version", be16(1) + be16(0), psd_status_effects_version},
        {"signature", be16(0) + be16(1) + "8BIXdsdw", psd_status_effects_signature},
        {"unknown key", lrfx({"8BIMwhat" + std::string(20, '\0')}), psd_status_effects_key},
        {"cut key", be16(0) + be16(1) + "8BIMds", psd_status_effects_key},
        {"common state version", lrfx({"8BIMcmnS" + be32(7) + be32(1)}), psd_status_common_state_version},
        {"shadow version", lrfx({fixedShadow("dsdw", 1)}), psd_status_shadow_version},
        {"shadow blend signature", lrfx({fixedShadow("dsdw", 0, 1)}), psd_status_layer_signature},
        {"outer glow version", lrfx({fixedGlow("oglw", 3, 0)}), psd_status_outer_glow_version},
        {"inner glow version", lrfx({fixedGlow("iglw", 1, 0)}), psd_status_inner_glow_version},
        {"bevel version", lrfx({fixedBevel(4)}), psd_status_bevel_version},
        {"solid fill version", lrfx({fixedSolidFill(0)}), psd_status_solid_fill_version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EffectsRun run(false, c.data);
        EXPECT_EQ(run.status, c.status);
        // A failed read still leaves its entry on the layer, even when the very first field is
        // refused, so the layer's release has to cope with a partly filled one.
        EXPECT_EQ(run.layer.entry_count, 1);
    }
}

std::string percent(double value)
{
    return descUnitDouble("#Prc", value);
}

// Wraps descriptor items as the second form stores them: version 0, descriptor version 16, then
// one object that holds all the effects.
std::string lfx2(const std::vector<std::string>& items)
{
    return be32(0) + be32(16) + descObject("null", items);
}

TEST(PsdEffects, DescriptorShadowAndStroke)
{
    // The items use both short four-character keys and longer text keys. The last, "somethingNew",
    // is unknown to the parser and must be stepped over by its type alone. A false bool is built
    // with std::string(1, '\0'), because the literal "\0" would turn into an empty string and lose
    // the byte.
    const std::string shadow = descObject(
        "DrSh",
        {descItem(descKey("enab"), "bool", "\x01"), descItem(descKey("Md  "), "enum", descEnum("BlnM", "Scrn")),
         descItem(descKey("Clr "), "Objc", descColour(9, 8, 7)), descItem(descKey("Opct"), "UntF", percent(75)),
         descItem(descKey("uglg"), "bool", std::string(1, '\0')),
         descItem(descKey("lagl"), "UntF", descUnitDouble("#Ang", 30.9)),
         descItem(descKey("Dstn"), "UntF", descUnitDouble("#Pxl", 4)),
         descItem(descKey("Ckmt"), "UntF", descUnitDouble("#Pxl", 2)),
         descItem(descKey("blur"), "UntF", descUnitDouble("#Pxl", 6)), descItem(descKey("Nose"), "UntF", percent(3)),
         descItem(descKey("AntA"), "bool", "\x01"),
         descItem(descKey("TrnS"), "Objc", descContour({{0, 255, false}, {255, 0, false}})),
         descItem(descText("layerConceals"), "bool", "\x01"), descItem(descText("somethingNew"), "long", be32(1))});
    // The stroke nests a gradient and a point object among plain items, so the parser must come
    // back from each to the items after it; "Lnkd" at the end proves that it did.
    const std::string stroke = descObject(
        "FrFX",
        {descItem(descKey("enab"), "bool", "\x01"), descItem(descKey("Styl"), "enum", descEnum("FStl", "InsF")),
         descItem(descKey("PntT"), "enum", descEnum("FrFl", "GrFl")),
         descItem(descKey("Md  "), "enum", descEnum("BlnM", "Mltp")), descItem(descKey("Opct"), "UntF", percent(100)),
         descItem(descKey("Sz  "), "UntF", descUnitDouble("#Pxl", 3)),
         descItem(descKey("Clr "), "Objc", descColour(200, 0, 0)),
         descItem(descKey("Grad"), "Objc", descObject("Grdn", {descItem(descKey("Intr"), "doub", beF64(7))})),
         descItem(descKey("Type"), "enum", descEnum("GrdT", "Dmnd")),
         descItem(descKey("Ofst"), "Objc",
                  descObject("Pnt ", {descItem(descKey("Hrzn"), "UntF", descUnitDouble("#Prc", 5)),
                                      descItem(descKey("Vrtc"), "UntF", descUnitDouble("#Prc", 6))})),
         descItem(descKey("Lnkd"), "bool", "\x01")});
    // The scale and the master switch stand beside the effects in the outer object. They are not
    // effects, which is why the count expected below is 2 and not 4.
    EffectsRun run(true, lfx2({descItem(descKey("Scl "), "UntF", percent(100)),
                               descItem(descText("masterFXSwitch"), "bool", "\x01"),
                               descItem(descKey("DrSh"), "Objc", shadow), descItem(descKey("FrFX"), "Objc", stroke)}));
    ASSERT_EQ(run.status, psd_status_done);
    const psd_effects& effects = run.Effects();
    EXPECT_EQ(run.layer.entry_types[0], psd_entry_object_effects);
    EXPECT_EQ(effects.effect_count, 2);
    EXPECT_TRUE(effects.visible);
    EXPECT_TRUE(effects.present[psd_effect_drop_shadow]);
    EXPECT_TRUE(effects.present[psd_effect_stroke]);
    EXPECT_FALSE(effects.present[psd_effect_bevel]);
    const psd_shadow& s = effects.drop_shadow;
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.blend_mode, 7);
    EXPECT_EQ(s.colour, psd_make_argb(255, 9, 8, 7));
    // The descriptor holds a single colour, and both fields are filled from it.
    EXPECT_EQ(s.native_colour, s.colour);
    // Percent becomes a byte by the factor 2.55 with the fraction dropped: 75 x 2.55 = 191.25
    // gives 191.
    EXPECT_EQ(s.opacity, 191);
    EXPECT_FALSE(s.use_global_light);
    // The angle 30.9 is cut to 30, not rounded to 31.
    EXPECT_EQ(s.angle, 30);
    EXPECT_EQ(s.distance, 4);
    EXPECT_EQ(s.spread, 2);
    EXPECT_EQ(s.size, 6);
    EXPECT_EQ(s.noise, 3);
    EXPECT_TRUE(s.anti_aliased);
    // The contour's two points run from 255 down to 0, the reverse of the straight default, so
    // these ends show that the stored curve was evaluated.
    EXPECT_EQ(s.contour[0], 255);
    EXPECT_EQ(s.contour[255], 0);
    EXPECT_TRUE(s.layer_conceals);
    const psd_stroke& k = effects.stroke;
    EXPECT_TRUE(k.enabled);
    EXPECT_EQ(k.position, 1);
    EXPECT_EQ(k.fill_type, 1);
    EXPECT_EQ(k.blend_mode, 3);
    EXPECT_EQ(k.opacity, 255);
    EXPECT_EQ(k.size, 3);
    EXPECT_EQ(k.colour, psd_make_argb(255, 200, 0, 0));
    // The value was stored as a double inside the nested gradient object and is kept as an
    // integer.
    EXPECT_EQ(k.gradient.interpolation, 7);
    EXPECT_EQ(k.gradient_type, 4);
    EXPECT_EQ(k.offset_x, 5);
    EXPECT_EQ(k.offset_y, 6);
    EXPECT_TRUE(k.linked);
    EXPECT_TRUE(run.ReadAll());
}

TEST(PsdEffects, DescriptorGlowsSatinBevelAndOverlays)
{
    const std::string innerGlow = descObject("IrGl", {descItem(descKey("glwS"), "enum", descEnum("IGSr", "SrcC")),
                                                      descItem(descKey("GlwT"), "enum", descEnum("BETE", "PrBL")),
                                                      descItem(descKey("Inpr"), "UntF", percent(40)),
                                                      descItem(descKey("ShdN"), "UntF", percent(12)),
                                                      descItem(descKey("Clr "), "Objc", descColour(1, 2, 3))});
    const std::string satin =
        descObject("ChFX", {descItem(descKey("Invr"), "bool", std::string(1, '\0')),
                            descItem(descKey("Clr "), "Objc", descColour(4, 5, 6)),
                            descItem(descKey("MpgS"), "Objc", descContour({{0, 0, false}, {255, 128, false}}))});
    const std::string bevel = descObject(
        "ebbl",
        {descItem(descKey("bvlS"), "enum", descEnum("BESl", "PlEb")),
         descItem(descKey("bvlD"), "enum", descEnum("BESs", "Out ")),
         descItem(descKey("bvlT"), "enum", descEnum("bvlT", "Slmt")), descItem(descKey("srgR"), "UntF", percent(250)),
         descItem(descKey("Lald"), "UntF", descUnitDouble("#Ang", 45)),
         descItem(descKey("hglC"), "Objc", descColour(250, 250, 250)), descItem(descKey("sdwO"), "UntF", percent(50)),
         descItem(descText("useShape"), "bool", "\x01"), descItem(descText("textureDepth"), "UntF", percent(-80))});
    // The enum value is longer than four characters, so it is written as text after a short type
    // key, whereas the other enums have two short keys.
    const std::string strokeEmboss =
        descObject("ebbl", {descItem(descKey("bvlS"), "enum", descKey("BESl") + descText("strokeEmboss"))});
    const std::string colourOverlay = descObject("SoFi", {descItem(descKey("Clr "), "Objc", descColour(7, 7, 7)),
                                                          descItem(descKey("Opct"), "UntF", percent(50))});
    const std::string patternOverlay = descObject(
        "patternFill", {descItem(descText("phase"), "Objc",
                                 descObject("Pnt ", {descItem(descKey("Hrzn"), "UntF", descUnitDouble("#Pxl", 3))})),
                        descItem(descKey("Scl "), "UntF", percent(60))});
    // The gradient overlay is an empty object. It must still count as an effect and set its
    // present flag, which makes six in all.
    EffectsRun run(true,
                   lfx2({descItem(descKey("IrGl"), "Objc", innerGlow), descItem(descKey("ChFX"), "Objc", satin),
                         descItem(descKey("ebbl"), "Objc", bevel), descItem(descKey("SoFi"), "Objc", colourOverlay),
                         descItem(descText("patternFill"), "Objc", patternOverlay),
                         descItem(descKey("GrFl"), "Objc", descObject("GrFl", {}))}));
    ASSERT_EQ(run.status, psd_status_done);
    const psd_effects& effects = run.Effects();
    EXPECT_EQ(effects.effect_count, 6);
    EXPECT_EQ(effects.inner_glow.source, 0);
    EXPECT_EQ(effects.inner_glow.technique, 1);
    EXPECT_EQ(effects.inner_glow.range, 40);
    EXPECT_EQ(effects.inner_glow.jitter, 12);
    EXPECT_EQ(effects.inner_glow.fill_type, 0);
    // The inner glow descriptor has no size item, so 5 is the value the parser starts from. The
    // satin opacity of 128 below is such a default as well.
    EXPECT_EQ(effects.inner_glow.size, 5);
    EXPECT_FALSE(effects.satin.invert);
    EXPECT_EQ(effects.satin.colour, psd_make_argb(255, 4, 5, 6));
    EXPECT_EQ(effects.satin.contour[255], 128);
    EXPECT_EQ(effects.satin.opacity, 128);
    EXPECT_EQ(effects.bevel.style, 3);
    EXPECT_EQ(effects.bevel.direction, 1);
    EXPECT_EQ(effects.bevel.technique, 2);
    // Depth is a percentage kept as it is, so 250 does not get the 2.55 scaling or a limit of 255
    // as opacities do.
    EXPECT_EQ(effects.bevel.depth, 250);
    EXPECT_EQ(effects.bevel.altitude, 45);
    EXPECT_EQ(effects.bevel.native_highlight_colour, psd_make_argb(255, 250, 250, 250));
    // 50 x 2.55 is a hair below 127.5 in doubles.
    EXPECT_EQ(effects.bevel.shadow_opacity, 127);
    EXPECT_TRUE(effects.bevel.use_shape);
    // Texture depth is signed, and a negative percentage must survive.
    EXPECT_EQ(effects.bevel.texture_depth, -80);
    EXPECT_EQ(effects.colour_overlay.native_colour, psd_make_argb(255, 7, 7, 7));
    EXPECT_EQ(effects.colour_overlay.opacity, 127);
    EXPECT_EQ(effects.pattern_overlay.phase_x, 3);
    EXPECT_EQ(effects.pattern_overlay.scale, 60);
    EXPECT_TRUE(effects.present[psd_effect_gradient_overlay]);
    EXPECT_TRUE(run.ReadAll());

    // A run of its own, since a layer has one bevel and the run above already uses it for another
    // style.
    EffectsRun emboss(true, lfx2({descItem(descKey("ebbl"), "Objc", strokeEmboss)}));
    EXPECT_EQ(emboss.Effects().bevel.style, 4);
    EXPECT_TRUE(emboss.ReadAll());
}

// Either of the two version words can be refused, and both report the same status. The temporary
// lives until the end of the whole expression, so its status can be read directly.
TEST(PsdEffects, DescriptorVersionChecks)
{
    EXPECT_EQ(EffectsRun(true, be32(1) + be32(16)).status, psd_status_effects_version);
    EXPECT_EQ(EffectsRun(true, be32(0) + be32(15)).status, psd_status_effects_version);
}

}  // namespace
