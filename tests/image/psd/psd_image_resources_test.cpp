// Image resources: the section walk and the resources the reader keeps.
#include <gtest/gtest.h>

#include <string>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_reader.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// Runs the resources section of a document with `channels` channels.
struct ResourceRun {
    // The marker "next" after the section lets a test check where the walk stopped. The number of
    // channels must be set before the read, because the alpha channel resources work out the
    // colour channels from it.
    explicit ResourceRun(const std::string& section, uint16_t channels = 3) : run(section + "next")
    {
        run->channels = channels;
        run->colour_channels = static_cast<int16_t>(channels);
        status = psd_read_image_resources(&run.Reader());
    }
    PsdReaderRun run;
    psd_status status;
};

// Two states are told apart: a section of length 0 leaves the light at 0, while a section with any
// content, here one resource of an unknown number, sets angle and altitude to 30 before a light
// resource could change them.
TEST(PsdImageResources, EmptySectionLeavesTheGlobalLightAtZero)
{
    ResourceRun empty(be32(0));
    EXPECT_EQ(empty.status, psd_status_done);
    EXPECT_EQ(empty.run->global_angle, 0);
    EXPECT_EQ(empty.run->global_altitude, 0);
    ResourceRun other(lengthPrefixed(psdResource(9999, "ab")));
    EXPECT_EQ(other.status, psd_status_done);
    EXPECT_EQ(other.run->global_angle, 30);
    EXPECT_EQ(other.run->global_altitude, 30);
    EXPECT_EQ(psd_read_key(&other.run.Reader()), psd_key("next"));
}

TEST(PsdImageResources, ResourcesKeptByTheReader)
{
    // Each resource gets values that differ from its neighbours', so a value that lands in the
    // wrong field is noticed. The resolution is 16.16 fixed point, so 72 << 16 stands for 72.0,
    // and the display colour has its components in the high bytes, 0x1100 for 0x11.
    const std::string resources =
        psdResource(1005, be32(72 << 16) + be16(1) + be16(2) + be32(0x480000) + be16(1) + be16(2)) +
        psdResource(1007, be16(0) + be16(0x1100) + be16(0x2200) + be16(0x3300) + be16(0) + be16(50) +
                              std::string("\x01\x00", 2)) +
        psdResource(1008, std::string("\x05hello", 6)) + psdResource(1024, be16(3)) +
        psdResource(1026, be16(7) + be16(8)) + psdResource(1034, std::string("\x01\x00", 2)) +
        psdResource(1037, be32(45)) + psdResource(1042, std::string("\x00\x00", 2)) + psdResource(1046, be16(10)) +
        psdResource(1047, be16(4)) + psdResource(1049, be32(60)) +
        psdResource(1057, be32(1) + "\x01" + be32(2) + be16('P') + be16('s') + be32(1) + be16('R') + be32(7));
    ResourceRun section(lengthPrefixed(resources));
    ASSERT_EQ(section.status, psd_status_done);
    const psd_reader& r = section.run.Reader();
    EXPECT_TRUE(r.has_resolution);
    EXPECT_FLOAT_EQ(r.h_res, 72.0f);
    EXPECT_EQ(r.width_unit, 2);
    EXPECT_TRUE(r.has_display_info);
    EXPECT_EQ(r.display_colour, psd_make_argb(255, 0x11, 0x22, 0x33));
    EXPECT_EQ(r.display_opacity, 50);
    EXPECT_EQ(r.display_kind, 1);
    EXPECT_STREQ(r.caption, "hello");
    EXPECT_EQ(r.target_layer, 3);
    // The resource stores no count. Its 4 bytes hold two 16-bit identifiers, so the number comes
    // from the size.
    ASSERT_EQ(r.layer_group_count, 2);
    EXPECT_EQ(r.layer_group_ids[1], 8);
    EXPECT_EQ(r.rights_marked, 1);
    EXPECT_EQ(r.global_angle, 45);
    EXPECT_EQ(r.effects_visible, 0);
    EXPECT_EQ(r.indexed_colour_count, 10);
    EXPECT_EQ(r.transparent_index, 4);
    EXPECT_EQ(r.global_altitude, 60);
    EXPECT_TRUE(r.has_version_info);
    EXPECT_TRUE(r.has_real_merged_data);
    ASSERT_EQ(r.writer_name_length, 2);
    EXPECT_EQ(r.reader_name_length, 1);
    EXPECT_EQ(r.file_version, 7);
    // The walk must have consumed all twelve resources, including those whose content has an odd
    // length.
    EXPECT_EQ(psd_read_key(&section.run.Reader()), psd_key("next"));
}

TEST(PsdImageResources, AlphaNamesSizeTheTableAndCountColourChannels)
{
    // Two length-prefixed names of three letters take 2 x (1 + 3) = 8 bytes. The document has 5
    // channels, so 5 - 2 leaves the 3 colour channels expected below.
    ResourceRun section(lengthPrefixed(psdResource(1006, std::string("\x03one\x03two", 8))), 5);
    ASSERT_EQ(section.status, psd_status_done);
    ASSERT_EQ(section.run->alpha_channel_count, 2);
    EXPECT_EQ(section.run->colour_channels, 3);
    EXPECT_TRUE(section.run->has_alpha_channels);
    EXPECT_STREQ(section.run->alpha_channels[0].name, "one");
    EXPECT_STREQ(section.run->alpha_channels[1].name, "two");
}

// Three resources describe the same table. The first one to arrive fixes its length, here 12 bytes
// of identifiers for 3 entries, and the later ones fill in what they have without changing it.
TEST(PsdImageResources, IdentifiersFirstSizeTheTableThenNamesFillIt)
{
    // The name literal is split because a hex escape takes every hex digit that follows: "\x01a"
    // would be the single byte 0x1A. Only two names are given for three channels, and one Unicode
    // name.
    const std::string resources = psdResource(1053, be32(11) + be32(12) + be32(13)) +
                                  psdResource(1006, std::string("\x01"
                                                                "a\x01"
                                                                "b",
                                                                4)) +
                                  psdResource(1045, be32(2) + be16('x') + be16('y'));
    ResourceRun section(lengthPrefixed(resources), 6);
    ASSERT_EQ(section.status, psd_status_done);
    ASSERT_EQ(section.run->alpha_channel_count, 3);
    // Six channels less three alpha entries. Had the two names set the count instead, this would
    // be 4.
    EXPECT_EQ(section.run->colour_channels, 3);
    EXPECT_EQ(section.run->alpha_channels[2].identifier, 13);
    EXPECT_STREQ(section.run->alpha_channels[1].name, "b");
    // An entry with no stored name holds an empty string, so it can be read as text, whereas a
    // Unicode name that was not stored is a null pointer, as checked below.
    EXPECT_STREQ(section.run->alpha_channels[2].name, "");
    ASSERT_EQ(section.run->alpha_channels[0].unicode_name_length, 2);
    EXPECT_EQ(section.run->alpha_channels[1].unicode_name, nullptr);
}

TEST(PsdImageResources, OddSizesAndEvenNamesArePadded)
{
    // A resource named "ab" (length byte + 2 = 3 bytes, padded to 4) with an
    // odd size, then a caption.
    const std::string named = std::string("8BIM") + be16(2000) +
                              std::string("\x02"
                                          "ab\x00",
                                          4) +
                              be32(3) + std::string("xyz\0", 4);
    // The caption is reached only if the pad byte of the name and that of the data are both
    // skipped. Missing either leaves the walk one byte off, and the next signature check fails.
    ResourceRun section(lengthPrefixed(named + psdResource(1008, std::string("\x01z", 2))));
    ASSERT_EQ(section.status, psd_status_done);
    EXPECT_STREQ(section.run->caption, "z");
}

TEST(PsdImageResources, HandlersNeverDesynchroniseTheWalk)
{
    // A global angle block of 8 bytes: the handler reads 4, the walk skips 4.
    const std::string resources = psdResource(1037, be32(90) + be32(0xDEAD)) + psdResource(1049, be32(15));
    ResourceRun section(lengthPrefixed(resources));
    ASSERT_EQ(section.status, psd_status_done);
    EXPECT_EQ(section.run->global_angle, 90);
    // This value can only be right if the 4 bytes left over by the angle handler were skipped by
    // the walk.
    EXPECT_EQ(section.run->global_altitude, 15);
}

TEST(PsdImageResources, Failures)
{
    struct Case {
        const char* what;
        std::string section;
        psd_status status;
    };
    // With the length 40 only the marker "next" follows, so the signature check is what ends that
    // read. The thumbnail has 20 bytes where its header alone needs 28. The names claim 5000 bytes
    // that the input does not have, which is reported as a failed allocation.
    const Case cases[] = {
        {"no signature", lengthPrefixed("8BIX" + be16(1037) + be16(0) + be32(4) + be32(1)),
         psd_status_resource_signature},
        {"cut before the signature", be32(40), psd_status_resource_signature},
        {"thumbnail shorter than its header", lengthPrefixed(psdResource(1036, std::string(20, '\0'))),
         psd_status_malloc_failed},
        {"names longer than the document", lengthPrefixed(std::string("8BIM") + be16(1006) + be16(0) + be32(5000)),
         psd_status_malloc_failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceRun section(c.section);
        EXPECT_EQ(section.status, c.status);
    }
}

TEST(PsdImageResources, ThumbnailKeepsItsJpegData)
{
    std::string header;
    // Six 32-bit words and the two 16-bit ones after them make the 28-byte header; the picture
    // data starts right behind it.
    for (int32_t value : {1, 16, 8, 48, 384, 5}) {
        header += be32(static_cast<uint32_t>(value));
    }
    header += be16(24) + be16(1);
    ResourceRun section(lengthPrefixed(psdResource(1036, header + "\xFF\xD8jpeg")));
    ASSERT_EQ(section.status, psd_status_done);
    EXPECT_TRUE(section.run->has_thumbnail);
    EXPECT_EQ(section.run->thumbnail_width, 16);
    EXPECT_EQ(section.run->thumbnail_bits_per_pixel, 24);
    ASSERT_NE(section.run->thumbnail_data, nullptr);
    // All six bytes after the header are compared although the last of the header's words says 5,
    // so the size of the kept data cannot come from that word. The length is passed because the
    // data is not treated as terminated text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(section.run->thumbnail_data), 6), "\xFF\xD8jpeg");
}

}  // namespace
