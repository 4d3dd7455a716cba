// The old type tool record of text layers.
#include <gtest/gtest.h>

#include <string>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_layers.h"
#include "image/psd/psd_type_tool.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// Six big-endian doubles make 48 bytes; the fifth, 12.5, is the one looked for at index 4 of the
// transform.
std::string transform()
{
    std::string bytes;
    for (double value : {1.0, 0.0, 0.0, 1.0, 12.5, -3.0}) {
        bytes += beF64(value);
    }
    return bytes;
}

std::string placement()
{
    return be16(1) + be32(100) + be32(5) + be32(10) + be32(20) + be32(0) + be32(5);
}

// Five 16-bit values and a flag byte, 11 bytes in all. The three components after the leading 0
// come back as their high bytes: 0xFF00 as 255, 0x8000 as 128 and 0 as 0.
std::string colourAndAntiAlias()
{
    return be16(0) + be16(0xFF00) + be16(0x8000) + be16(0) + be16(0) + "\x01";
}

TEST(PsdTypeTool, EmptyRecordReadsItsFixedFields)
{
    // Each be16(0) here is a count with nothing behind it: faces, then styles and, after the
    // placement, lines.
    const std::string block = transform() + be16(0) + be16(0) + placement() + be16(0) + colourAndAntiAlias();
    EXPECT_EQ(block.size(), 48u + 2 + 2 + 26 + 2 + 10 + 1);
    // The four bytes after the record must still be unread for psd_read_key below, so a field read
    // too short or too long shows up.
    PsdReaderRun run(block + "next");
    psd_layer layer{};
    ASSERT_EQ(psd_read_type_tool(&run.Reader(), &layer), psd_status_done);
    ASSERT_EQ(layer.entry_count, 1);
    EXPECT_EQ(layer.entry_types[0], psd_entry_type_tool);
    EXPECT_EQ(layer.kind, 0);
    EXPECT_FALSE(layer.adjustment);
    const auto& record = *static_cast<const psd_type_tool*>(layer.entries[0]);
    EXPECT_DOUBLE_EQ(record.transform[4], 12.5);
    EXPECT_EQ(record.scaling_factor, 100);
    EXPECT_EQ(record.select_end, 5);
    EXPECT_EQ(record.text_colour, psd_make_argb(255, 255, 128, 0));
    EXPECT_TRUE(record.anti_alias);
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    psd_layer_release(&layer);
}

TEST(PsdTypeTool, FacesStylesAndLines)
{
    const std::string longName(255, 'F');
    // Each name follows a length byte, and 255 is the most that byte can give, so the longest name
    // needs 256 chars with its terminator. The length before Bold has its own literal because a
    // hex escape would swallow the B as another digit. The 2 near the end counts the axes 7 and 8.
    const std::string face = be16(1) + be32(0) + static_cast<char>(255) + longName +
                             "\x04"
                             "Sans" +
                             "\x04"
                             "Bold" +
                             be16(0) + be32(2) + be32(7) + be32(8);
    const std::string style =
        be16(1) + be16(1) + be32(12) + be32(0) + be32(-1) + be32(14) + be32(0) + std::string("\x01\x00\x00", 3);
    const std::string line = be32(11) + be16(0) + be16(1) + be16(0) + be16(0);
    const std::string block =
        transform() + be16(1) + face + be16(1) + style + placement() + be16(1) + line + colourAndAntiAlias();
    PsdReaderRun run(block + "next");
    psd_layer layer{};
    ASSERT_EQ(psd_read_type_tool(&run.Reader(), &layer), psd_status_done);
    const auto& record = *static_cast<const psd_type_tool*>(layer.entries[0]);
    ASSERT_EQ(record.face_count, 1);
    EXPECT_EQ(std::string(record.faces[0].font_name), longName);
    EXPECT_EQ(record.faces[0].font_name[255], '\0');
    EXPECT_STREQ(record.faces[0].font_family, "Sans");
    EXPECT_STREQ(record.faces[0].font_style, "Bold");
    ASSERT_EQ(record.faces[0].axis_count, 2);
    EXPECT_EQ(record.faces[0].axes[1], 8);
    ASSERT_EQ(record.style_count, 1);
    EXPECT_EQ(record.styles[0].size, 12);
    EXPECT_EQ(record.styles[0].kerning, -1);
    EXPECT_TRUE(record.styles[0].auto_kern);
    EXPECT_FALSE(record.styles[0].rotate);
    ASSERT_EQ(record.line_count, 1);
    EXPECT_EQ(record.lines[0].character_count, 11);
    EXPECT_EQ(record.lines[0].alignment, 1);
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    psd_layer_release(&layer);
}

TEST(PsdTypeTool, CountsBeyondTheDocumentAreRefused)
{
    // 5000 faces are declared, but a face with empty names already takes 15 bytes, so 40 bytes
    // hold two at most.
    PsdReaderRun run(transform() + be16(5000) + std::string(40, '\0'));
    psd_layer layer{};
    EXPECT_EQ(psd_read_type_tool(&run.Reader(), &layer), psd_status_malloc_failed);
    // The refused record stays attached to the layer, so the layer must be released after a
    // failure too.
    EXPECT_EQ(layer.entry_count, 1);
    psd_layer_release(&layer);
    EXPECT_EQ(layer.entry_count, 0);
}

TEST(PsdTypeTool, TextLayerInADocumentKeepsItsRecord)
{
    PsdLayerSpec text;
    text.name = "Title";
    // The lyid block follows tySh to show that parsing carries on after the record. Its 4 goes to
    // layer_id and adds no entry, so the count stays 1.
    text.extra =
        psdAdditionalInfo("tySh", transform() + be16(0) + be16(0) + placement() + be16(0) + colourAndAntiAlias()) +
        psdAdditionalInfo("lyid", be32(4));
    PsdDocument document;
    document.header = psdFileHeader(3, 1, 1, 8, 3);
    document.layerAndMask = psdLayerAndMask(psdLayerInfo({text}) + be32(0));
    document.imageData = be16(0) + "xyz";
    PsdReaderRun run(psdDocumentBytes(document));
    ASSERT_EQ(run.Run(), psd_status_done);
    EXPECT_EQ(run->layers[0].entry_count, 1);
    EXPECT_EQ(run->layers[0].layer_id, 4);
}

}  // namespace
