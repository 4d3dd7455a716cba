// Layer and mask information: records, masks, blending ranges, names,
// additional information, groups, the global mask and the blocks after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_layers.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// Wraps the given layer and mask content in a complete document of one pixel with three 8-bit
// channels. The merged picture is uncompressed (the zero word) and its channels are 'a', 'b' and
// 'c'. A test that finds the pixel (255, 'a', 'b', 'c') therefore knows that the reader left the
// layer section at the right byte.
std::string documentWith(const std::string& layerAndMaskContent)
{
    PsdDocument document;
    document.header = psdFileHeader(3, 1, 1, 8, 3);
    document.layerAndMask = psdLayerAndMask(layerAndMaskContent);
    document.imageData = be16(0) + "abc";
    return psdDocumentBytes(document);
}

// The closing zero word is the length of an empty global mask. A storedCount other than 0 lets a
// test write a layer count of its own, negative ones included, while the records stay the same.
std::string documentWithLayers(const std::vector<PsdLayerSpec>& layers, int16_t storedCount = 0)
{
    return documentWith(psdLayerInfo(layers, storedCount) + be32(0));
}

// The extra bytes go behind the layer's name, so blocks put there are read correctly only if the
// name's padded length was right.
PsdLayerSpec named(const std::string& name, const std::string& extra = std::string())
{
    PsdLayerSpec layer;
    layer.name = name;
    layer.extra = extra;
    return layer;
}

// Sets the fields a record stores and then checks the defaults of those that come from optional
// parts, which this layer does not have.
TEST(PsdLayers, RecordFieldsAndDefaults)
{
    PsdLayerSpec layer = named("Layer");
    layer.top = 1;
    layer.left = 2;
    layer.bottom = 5;
    layer.right = 9;
    layer.blendKey = "scrn";
    layer.opacity = 128;
    layer.clipping = 1;
    layer.flags = 0x01;
    PsdReaderRun run(documentWithLayers({layer}));
    ASSERT_EQ(run.Run(), psd_status_done);
    const psd_layer& read = run->layers[0];
    // The size is derived from the edges: 9 - 2 = 7 wide and 5 - 1 = 4 high.
    EXPECT_EQ(read.width, 7);
    EXPECT_EQ(read.height, 4);
    EXPECT_EQ(read.blend_mode, 7);
    EXPECT_EQ(read.opacity, 128);
    EXPECT_TRUE(read.clipping);
    EXPECT_TRUE(read.transparency_protected);
    // Visibility is stored inverted, as a hidden bit with the value 2. The flags are 0x01 here, so
    // the layer is visible.
    EXPECT_TRUE(read.visible);
    EXPECT_STREQ(read.name, "Layer");
    EXPECT_EQ(read.fill_opacity, 255);
    EXPECT_TRUE(read.blend_clipped);
    EXPECT_TRUE(read.transparency_shapes);
    // Without mask data the mask counts as disabled and its default colour is 255, so code that
    // uses the mask need not test separately whether one was stored.
    EXPECT_TRUE(read.mask_disabled);
    EXPECT_EQ(read.mask_default_colour, 255);
    // 23 is the number of the "pass" key: with no divider block, the section blend mode is
    // pass-through.
    EXPECT_EQ(read.section_blend_mode, 23);
}

// The sign is a flag and not part of the number, so -2 must give two layers. The name of the
// second shows that both records were read.
TEST(PsdLayers, NegativeLayerCountReadsItsAbsoluteValue)
{
    PsdReaderRun run(documentWithLayers({named("a"), named("b")}, -2));
    ASSERT_EQ(run.Run(), psd_status_done);
    ASSERT_EQ(run->layer_count, 2);
    EXPECT_STREQ(run->layers[1].name, "b");
}

TEST(PsdLayers, OnlyANegativeCountMarksTheMergedTransparency)
{
    struct Case {
        const char* what;
        std::string document;
        bool marked;
    };
    // The last case has an empty ordinary layer section and takes its count from the 16-bit block,
    // so the mark has to be set on that path as well.
    const Case cases[] = {
        {"positive count", documentWithLayers({named("a")}, 1), false},
        {"negative count", documentWithLayers({named("a")}, -1), true},
        {"no layers", documentWith(be32(0) + be32(0)), false},
        {"negative count of the 16-bit block",
         documentWith(be32(0) + be32(0) + "8BIMLr16" + psdLayerInfo({named("p"), named("q")}, -2)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PsdReaderRun run(c.document);
        ASSERT_EQ(run.Run(), psd_status_done);
        EXPECT_EQ(run->merged_transparency_marked, c.marked);
    }
}

TEST(PsdLayers, FlagsByte)
{
    struct Case {
        uint8_t flags;
        bool visible;
        bool irrelevant;
    };
    // The bit 0x10 says whether 0x08 means anything. 0x10 alone leaves the pixels relevant, and
    // only 0x18, both bits together, makes them irrelevant.
    for (const Case& c : {Case{0x02, false, false}, Case{0x10, true, false}, Case{0x18, true, true}}) {
        SCOPED_TRACE(c.flags);
        PsdLayerSpec layer;
        layer.flags = c.flags;
        PsdReaderRun run(documentWithLayers({layer}));
        ASSERT_EQ(run.Run(), psd_status_done);
        EXPECT_EQ(run->layers[0].visible, c.visible);
        EXPECT_EQ(run->layers[0].pixels_irrelevant, c.irrelevant);
    }
}

TEST(PsdLayers, NamesTakeMultiplesOfFourBytes)
{
    // With a following block the name's length shows: a wrong one
    // desynchronises the additional information.
    for (const char* name : {"", "abc", "abcd", "a name of 17 bytes"}) {
        SCOPED_TRACE(name);
        // The length byte counts towards the multiple of four: the empty name takes 4 bytes, "abc"
        // exactly 4, "abcd" 5 padded to 8, and the last one 19 padded to 20.
        PsdReaderRun run(documentWithLayers({named(name, psdAdditionalInfo("lyid", be32(77)))}));
        ASSERT_EQ(run.Run(), psd_status_done);
        EXPECT_STREQ(run->layers[0].name, name);
        EXPECT_EQ(run->layers[0].layer_id, 77);
    }
}

TEST(PsdLayers, MaskDataForms)
{
    // Edges are stored as top, left, bottom, right, so the mask is 22 - 2 = 20 wide and 11 - 1 =
    // 10 high; the unequal sides reveal swapped axes.
    const std::string rect = be32(1) + be32(2) + be32(11) + be32(22);
    PsdLayerSpec twenty;
    // The short form has 20 bytes: 16 of edges, the default colour, the flags and 2 of padding.
    // Flags 0x05 are 1 + 4, relative and inverted, with the disabled bit 2 clear.
    twenty.maskData = lengthPrefixed(rect + "\x80\x05" + std::string(2, '\0'));
    twenty.extra = psdAdditionalInfo("lyid", be32(5));
    PsdReaderRun run20(documentWithLayers({twenty}));
    ASSERT_EQ(run20.Run(), psd_status_done);
    EXPECT_EQ(run20->layers[0].mask_width, 20);
    EXPECT_EQ(run20->layers[0].mask_height, 10);
    EXPECT_EQ(run20->layers[0].mask_default_colour, 0x80);
    EXPECT_TRUE(run20->layers[0].mask_relative);
    EXPECT_FALSE(run20->layers[0].mask_disabled);
    EXPECT_TRUE(run20->layers[0].mask_invert);
    EXPECT_EQ(run20->layers[0].layer_id, 5);

    PsdLayerSpec thirtySix;
    // The long form has 36 bytes and repeats flags, default colour and edges after the first set.
    // The second set wins: flags 0x02 make the mask disabled, the colour becomes 0x40 rather than
    // 0x80, and the edges 0, 0, 3, 4 give a mask 4 wide and 3 high.
    thirtySix.maskData =
        lengthPrefixed(rect + std::string("\x80\x00\x02\x40", 4) + be32(0) + be32(0) + be32(3) + be32(4));
    thirtySix.extra = psdAdditionalInfo("lyid", be32(6));
    PsdReaderRun run36(documentWithLayers({thirtySix}));
    ASSERT_EQ(run36.Run(), psd_status_done);
    EXPECT_EQ(run36->layers[0].mask_width, 4);
    EXPECT_EQ(run36->layers[0].mask_height, 3);
    EXPECT_EQ(run36->layers[0].mask_default_colour, 0x40);
    EXPECT_TRUE(run36->layers[0].mask_disabled);
    EXPECT_EQ(run36->layers[0].layer_id, 6);
}

TEST(PsdLayers, BlendingRanges)
{
    PsdLayerSpec four;
    // The block has 8 bytes of grey ranges and 8 for each channel, so 8 + 4 x 8 = 40 bytes, from
    // which the reader gets 4 channels. The values are built from the channel number: white of the
    // destination in channel 2 is 300 + 2 = 302.
    std::string ranges = be16(1) + be16(2) + be16(3) + be16(4);
    for (uint16_t c = 0; c < 4; ++c) {
        ranges += be16(c) + be16(100 + c) + be16(200 + c) + be16(300 + c);
    }
    four.blendingRanges = lengthPrefixed(ranges);
    four.extra = psdAdditionalInfo("lyid", be32(9));
    PsdReaderRun run(documentWithLayers({four}));
    ASSERT_EQ(run.Run(), psd_status_done);
    ASSERT_EQ(run->layers[0].channel_range_count, 4);
    EXPECT_EQ(run->layers[0].grey_ranges[3], 4);
    EXPECT_EQ(run->layers[0].dest_white[2], 302);
    EXPECT_EQ(run->layers[0].layer_id, 9);

    PsdLayerSpec eight;
    // Eight bytes hold the grey ranges and no channel at all. That is an error, unlike the length
    // 0 tested below, which means that the ranges were left out.
    eight.blendingRanges = lengthPrefixed(std::string(8, '\0'));
    PsdReaderRun shortRun(documentWithLayers({eight}));
    EXPECT_EQ(shortRun.Run(), psd_status_blending_ranges_too_short);

    // Writers that leave the ranges out store a length of 0.
    PsdLayerSpec none = named("n", psdAdditionalInfo("lyid", be32(3)));
    none.blendingRanges = be32(0);
    PsdReaderRun noneRun(documentWithLayers({none}));
    ASSERT_EQ(noneRun.Run(), psd_status_done);
    EXPECT_EQ(noneRun->layers[0].channel_range_count, 0);
    EXPECT_STREQ(noneRun->layers[0].name, "n");
    EXPECT_EQ(noneRun->layers[0].layer_id, 3);
}

TEST(PsdLayers, AdditionalInformation)
{
    PsdLayerSpec layer;
    // Two channels, numbered 0 and -1, so that the restriction block can hit one and spare the
    // other.
    layer.channels = {PsdChannel{0, be16(0)}, PsdChannel{-1, be16(0)}};
    // All the small blocks follow each other in one layer. "lyid" comes last on purpose: if any
    // handler or padding goes wrong, the identifier 42 is not found.
    layer.extra = psdAdditionalInfo("luni", be32(2) + be16('h') + be16('i')) + psdAdditionalInfo("lnsr", "cont") +
                  psdAdditionalInfo("lyvr", be32(3)) + psdAdditionalInfo("clbl", std::string(4, '\0')) +
                  psdAdditionalInfo("infx", std::string("\x01\0\0\0", 4)) +
                  psdAdditionalInfo("knko", std::string("\x01\0\0\0", 4)) +
                  psdAdditionalInfo("tsly", std::string(4, '\0')) +
                  psdAdditionalInfo("lmgm", std::string("\x01\0\0\0", 4)) +
                  psdAdditionalInfo("vmgm", std::string("\x01\0\0\0", 4)) +
                  psdAdditionalInfo("iOpa", std::string("\x40\0\0\0", 4)) + psdAdditionalInfo("lspf", be32(5)) +
                  psdAdditionalInfo("lclr", std::string("\x01\x02\x03\x04\0\0\0\0", 8)) +
                  psdAdditionalInfo("fxrp", beF64(12.9) + beF64(-3.7)) + psdAdditionalInfo("brst", be32(0xFFFFFFFF)) +
                  psdAdditionalInfo("zzzz", "odd") + psdAdditionalInfo("lyid", be32(42));
    PsdReaderRun run(documentWithLayers({layer}));
    ASSERT_EQ(run.Run(), psd_status_done);
    const psd_layer& read = run->layers[0];
    ASSERT_EQ(read.unicode_name_length, 2);
    // The name's units keep the byte order of the file. On a little-endian machine the stored
    // bytes 00 69 read as 0x6900, which is 'i' shifted left by 8.
    EXPECT_EQ(read.unicode_name[1], 'i' << 8);
    EXPECT_EQ(read.name_source, static_cast<int32_t>(psd_key("cont")));
    EXPECT_EQ(read.layer_version, 3);
    EXPECT_FALSE(read.blend_clipped);
    EXPECT_TRUE(read.blend_interior);
    EXPECT_TRUE(read.knockout);
    EXPECT_FALSE(read.transparency_shapes);
    EXPECT_TRUE(read.mask_as_global);
    EXPECT_TRUE(read.vector_mask_as_global);
    EXPECT_EQ(read.fill_opacity, 0x40);
    // The lock value 5 is 1 + 4, so the first and the third lock are set and the second, with the
    // value 2, is not.
    EXPECT_TRUE(read.lock_transparency);
    EXPECT_FALSE(read.lock_composite);
    EXPECT_TRUE(read.lock_position);
    // The first three bytes are the colour. The fourth, 4 in the data, is not used as alpha, which
    // stays 255.
    EXPECT_EQ(read.sheet_colour, psd_make_argb(255, 1, 2, 3));
    // Doubles are cut towards zero, so 12.9 becomes 12 and -3.7 becomes -3, where rounding down
    // would give -4.
    EXPECT_EQ(read.reference_x, 12);
    EXPECT_EQ(read.reference_y, -3);
    EXPECT_FALSE(read.layer_channels[0].blend_restricted);
    // The stored 0xFFFFFFFF is -1 as a signed number and is matched against the channel's
    // identifier, not its index. The channel -1 is at index 1 here.
    EXPECT_TRUE(read.layer_channels[1].blend_restricted);
    // The unknown key's odd length was padded: the last block is in step.
    EXPECT_EQ(read.layer_id, 42);
}

TEST(PsdLayers, SectionDividers)
{
    // A divider has a short form with the type alone and a long one that adds a signature and a
    // blend key. Types 1 and 2 both make a group and 3 ends one; the short form keeps the
    // pass-through default 23.
    PsdLayerSpec short4 = named("g", psdAdditionalInfo("lsct", be32(1)));
    PsdLayerSpec long12 = named("g", psdAdditionalInfo("lsct", be32(2) + "8BIMmul "));
    PsdLayerSpec end = named("e", psdAdditionalInfo("lsct", be32(3)));
    PsdReaderRun run(documentWithLayers({short4, long12, end}));
    ASSERT_EQ(run.Run(), psd_status_done);
    EXPECT_EQ(run->layers[0].kind, psd_layer_group);
    EXPECT_EQ(run->layers[0].section_blend_mode, 23);
    EXPECT_EQ(run->layers[1].kind, psd_layer_group);
    EXPECT_EQ(run->layers[1].section_blend_mode, 3);
    EXPECT_EQ(run->layers[2].kind, psd_layer_group_end);

    // The signature inside the divider has a status of its own, apart from those of records and
    // additional information.
    PsdReaderRun broken(documentWithLayers({named("g", psdAdditionalInfo("lsct", be32(2) + "8BIXmul "))}));
    EXPECT_EQ(broken.Run(), psd_status_divider_signature);
}

// The group's own record comes after its members and the end marker before them, so links are made
// by going from the last layer to the first. "group" opens the group, C and B join it, "end"
// closes it, and A lies outside. The marker and the group itself belong to no group.
TEST(PsdLayers, GroupsLinkFromTheLastLayer)
{
    const std::string group = psdAdditionalInfo("lsct", be32(1));
    const std::string end = psdAdditionalInfo("lsct", be32(3));
    PsdReaderRun run(
        documentWithLayers({named("A"), named("end", end), named("B"), named("C"), named("group", group)}));
    ASSERT_EQ(run.Run(), psd_status_done);
    psd_layer* layers = run->layers;
    EXPECT_EQ(layers[0].group, nullptr);
    EXPECT_EQ(layers[2].group, &layers[4]);
    EXPECT_EQ(layers[3].group, &layers[4]);
    EXPECT_EQ(layers[1].group, nullptr);
    EXPECT_EQ(layers[4].group, nullptr);
}

// The block has no content, so the entry consists of its type alone. Code that walks the entries
// must expect a null pointer for this type.
TEST(PsdLayers, InvertAppendsAnEntryWithoutRecord)
{
    PsdReaderRun run(documentWithLayers({named("i", psdAdditionalInfo("nvrt", ""))}));
    ASSERT_EQ(run.Run(), psd_status_done);
    const psd_layer& layer = run->layers[0];
    EXPECT_EQ(layer.kind, psd_layer_invert);
    EXPECT_TRUE(layer.adjustment);
    ASSERT_EQ(layer.entry_count, 1);
    EXPECT_EQ(layer.entry_types[0], psd_entry_invert);
    EXPECT_EQ(layer.entries[0], nullptr);
}

// Entries beyond the limit are dropped without an error, but their bytes must still be skipped:
// the identifier after the 25 blocks is found only if they were.
TEST(PsdLayers, AtMostTwentyEntriesAreKept)
{
    std::string extra;
    for (int i = 0; i < 25; ++i) {
        extra += psdAdditionalInfo("thrs", be16(static_cast<uint16_t>(i)) + be16(0));
    }
    extra += psdAdditionalInfo("lyid", be32(8));
    PsdReaderRun run(documentWithLayers({named("t", extra)}));
    ASSERT_EQ(run.Run(), psd_status_done);
    EXPECT_EQ(run->layers[0].entry_count, psd_max_layer_entries);
    EXPECT_EQ(run->layers[0].layer_id, 8);
}

TEST(PsdLayers, GlobalMaskAndUnknownBlocksAfterIt)
{
    const std::string globalMask = lengthPrefixed(be16(0) + be16(0x1100) + be16(0x2200) + be16(0x3300) + be16(0) +
                                                  be16(80) + "\x01" + std::string(3, '\0'));
    // The block after the global mask is one the reader has no use for. Finding the merged pixel
    // below shows that it was skipped by its length.
    PsdReaderRun run(documentWith(psdLayerInfo({named("x")}) + globalMask + "8BIMtxt2" + lengthPrefixed("abcd")));
    ASSERT_EQ(run.Run(), psd_status_done);
    EXPECT_EQ(run->global_mask_colour, psd_make_argb(255, 0x11, 0x22, 0x33));
    EXPECT_EQ(run->global_mask_opacity, 80);
    EXPECT_EQ(run->global_mask_kind, 1);
    ASSERT_NE(run->merged, nullptr);
    EXPECT_EQ(run->merged[0], psd_make_argb(255, 'a', 'b', 'c'));
}

TEST(PsdLayers, SixteenBitLayerBlockReplacesTheLayers)
{
    // The two zero words are an empty layer section and an empty global mask. The length that
    // psdLayerInfo puts first serves as the length of the "Lr16" block.
    PsdReaderRun run(documentWith(be32(0) + be32(0) + "8BIMLr16" + psdLayerInfo({named("p"), named("q")})));
    ASSERT_EQ(run.Run(), psd_status_done);
    ASSERT_EQ(run->layer_count, 2);
    EXPECT_STREQ(run->layers[1].name, "q");
}

// The content of a layer-information block (count, one record, its channel
// data) that takes an odd number of bytes: one pixel of one raw channel.
std::string oddLayerContent()
{
    PsdLayerSpec layer = named("odd");
    layer.bottom = 1;
    layer.right = 1;
    // Two bytes of compression and one pixel make 3 bytes of channel data, which is what brings
    // the whole content to an odd length.
    layer.channels = {{0, psdRawChannel("\x07")}};
    const std::string block = psdLayerInfo({layer});
    // Without the block's length and the pad byte psdLayerInfo adds.
    return block.substr(4, block.size() - 5);
}

// Files differ in whether an odd layer section is followed by a pad byte and whether its length
// counts it. In every variant the layer must be read and the merged picture found at its proper
// place.
TEST(PsdLayers, MergedPictureFollowsTheLayerSectionWithOrWithoutPadByte)
{
    const std::string odd = oddLayerContent();
    // Guards the test itself: were the record built with an even length, the cases below would no
    // longer exercise the padding.
    ASSERT_EQ(odd.size() % 2, 1u);
    const std::string oddLength = be32(static_cast<uint32_t>(odd.size()));
    const std::string noGlobalMask = be32(0);
    struct Case {
        const char* what;
        std::string section;
    };
    // The fifth case stores a length one larger than the bytes present, so following the length
    // blindly would swallow the first byte of the global mask. The last one repeats the missing
    // pad byte for the 16-bit block, which is reached after the empty layer section and global
    // mask.
    const Case cases[] = {
        {"odd length without its pad byte, ending the section", oddLength + odd},
        {"odd length, pad byte, global mask", oddLength + odd + '\0' + noGlobalMask},
        {"odd length, pad byte, ending the section", oddLength + odd + '\0'},
        {"odd length without its pad byte, global mask", oddLength + odd + noGlobalMask},
        {"even length counting a pad byte that is not there, global mask",
         be32(static_cast<uint32_t>(odd.size() + 1)) + odd + noGlobalMask},
        {"16-bit block of odd length without its pad byte, ending the section",
         be32(0) + noGlobalMask + "8BIMLr16" + oddLength + odd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PsdReaderRun run(documentWith(c.section));
        // EXPECT keeps the loop going, so one run reports every variant that fails. The checks
        // below therefore guard against a missing layer or a null merged picture before they read
        // it.
        EXPECT_EQ(run.Run(), psd_status_done);
        EXPECT_EQ(run->layer_count, 1);
        if (run->layer_count == 1) {
            EXPECT_STREQ(run->layers[0].name, "odd");
        }
        const psd_argb merged = run->merged != nullptr ? run->merged[0] : 0;
        EXPECT_EQ(merged, psd_make_argb(255, 'a', 'b', 'c'));
    }
}

TEST(PsdLayers, Failures)
{
    struct Case {
        const char* what;
        std::string document;
        psd_status status;
    };
    PsdLayerSpec badBlend;
    badBlend.blendKey = "norm";
    std::string noSignature = documentWithLayers({badBlend});
    // The signature is spoiled in the finished document, in front of the blend key, so all lengths
    // stay right and nothing else in the record can cause the failure.
    noSignature.replace(noSignature.find("8BIMnorm"), 4, "XXXX");
    // The third case claims 3000 layers in a section of 40 bytes, 2 for the count and 38 of zeros.
    // It has to be refused as a failed allocation instead of being read record by record.
    const Case cases[] = {
        {"record without 8BIM", noSignature, psd_status_layer_signature},
        {"additional information without 8BIM", documentWithLayers({named("b", "XXXXlyid" + be32(4) + be32(1))}),
         psd_status_additional_info_signature},
        {"more layers than the document holds", documentWith(be32(40) + be16(3000) + std::string(38, '\0')),
         psd_status_malloc_failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PsdReaderRun run(c.document);
        EXPECT_EQ(run.Run(), c.status);
    }
}

TEST(PsdLayers, BlendKeys)
{
    struct Case {
        const char* key;
        int32_t mode;
    };
    // Keys have exactly four characters, so the space in "lum " belongs to it. The unknown key
    // "what" gives 0, the same number as "norm", and is not an error.
    for (const Case& c : {Case{"norm", 0}, Case{"diss", 1}, Case{"lbrn", 5}, Case{"over", 10}, Case{"hMix", 16},
                          Case{"smud", 18}, Case{"lum ", 22}, Case{"pass", 23}, Case{"what", 0}}) {
        PsdReaderRun run(c.key);
        EXPECT_EQ(psd_read_blend_key(&run.Reader()), c.mode) << c.key;
    }
    // Input that ends inside the key also gives 0, the same as normal blending, so the caller
    // cannot tell a cut key from "norm" by this value.
    PsdReaderRun shortRun("no");
    EXPECT_EQ(psd_read_blend_key(&shortRun.Reader()), 0);
}

}  // namespace
