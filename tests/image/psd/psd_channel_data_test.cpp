// Channel data: run-length, ZIP and predicted ZIP, layer channels with their
// masks, the merged image data, its extra channels and the layer made from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/psd/psd_channel_data.h"
#include "image/psd/psd_colour.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// Copies by iterator and not as a C string, so zero bytes inside the data are kept.
std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Runs the decoder over a buffer filled with 0xEE, so bytes it never wrote can be told from
// decoded zeros. The stored data begins with a table of 16-bit byte counts, one per row, and the
// packed rows follow.
std::vector<uint8_t> unpack(const std::string& stored, size_t rows, size_t outLength)
{
    std::vector<uint8_t> out(outLength, 0xEE);
    const std::vector<uint8_t> in = bytesOf(stored);
    psd_unpack_bits(in.data(), in.size(), rows, out.data(), out.size());
    return out;
}

TEST(PsdChannelData, PackBitsLiteralsAndRuns)
{
    // Header 0x02 copies the next 2 + 1 = 3 bytes. Header 0xFE is -2 when signed and repeats the
    // next byte 1 + 2 = 3 times. The row takes 6 bytes, as its table entry says.
    const std::string row("\x02\x01\x02\x03\xFE\x07", 6);
    EXPECT_EQ(unpack(be16(6) + row, 1, 6), (std::vector<uint8_t>{1, 2, 3, 7, 7, 7}));
    // 0x80 is no operation.
    EXPECT_EQ(unpack(be16(3) + std::string("\x80\x00\x05", 3), 1, 1), (std::vector<uint8_t>{5}));
}

TEST(PsdChannelData, PackBitsRowCountOfZeroOrNegativeDecodesNothing)
{
    // Three table entries: 0, 0x8002, which is negative when signed, and 2. The first two rows
    // consume no input and leave no gap in the output, so the third row's single 9 lands at index
    // 0 and the second byte stays untouched.
    const std::string data = be16(0) + be16(0x8002) + be16(2) + std::string("\x00\x09", 2);
    EXPECT_EQ(unpack(data, 3, 2), (std::vector<uint8_t>{9, 0xEE}));
}

TEST(PsdChannelData, PackBitsStaysInsideItsInputAndOutput)
{
    // A run longer than the plane, and a literal that claims more bytes than
    // the data has: both are cut where the buffers end.
    EXPECT_EQ(unpack(be16(2) + std::string("\x81\x04", 2), 1, 3), (std::vector<uint8_t>{4, 4, 4}));
    // Header 0x7F asks for 128 literal bytes, but two are left. Those two are copied and the rest
    // of the output stays as it was.
    EXPECT_EQ(unpack(be16(40) + std::string("\x7F\x01\x02", 3), 1, 4), (std::vector<uint8_t>{1, 2, 0xEE, 0xEE}));
    // A table longer than the data itself.
    EXPECT_EQ(unpack(be16(5), 100, 2), (std::vector<uint8_t>{0xEE, 0xEE}));
}

TEST(PsdChannelData, InflateAndItsFailures)
{
    const std::string plain = "psd channel data psd channel data";
    const std::vector<uint8_t> stored = bytesOf(zlibCompress(plain));
    // Exactly the size of the plain text, so the whole stream has to be expanded to fill it.
    std::vector<uint8_t> out(plain.size());
    ASSERT_EQ(psd_inflate(stored.data(), stored.size(), out.data(), out.size()), psd_status_done);
    EXPECT_EQ(std::string(out.begin(), out.end()), plain);
    // A destination that fills up before the stream ends is fine.
    std::vector<uint8_t> part(5);
    EXPECT_EQ(psd_inflate(stored.data(), stored.size(), part.data(), part.size()), psd_status_done);
    EXPECT_EQ(std::string(part.begin(), part.end()), "psd c");
    // Running out of input, or no deflate data at all.
    EXPECT_EQ(psd_inflate(stored.data(), stored.size() / 2, out.data(), out.size()), psd_status_invalid_deflate);
    // Fails at the first byte: the low four bits of a zlib stream's first byte must be 8, and the
    // letter n, 0x6E, has 14 there.
    const std::vector<uint8_t> junk = bytesOf("not a deflate stream");
    EXPECT_EQ(psd_inflate(junk.data(), junk.size(), out.data(), out.size()), psd_status_invalid_deflate);
}

TEST(PsdChannelData, PredictionAddsThePreviousSampleOfTheRow)
{
    // With four samples per row, the first row adds up to 10, 11, 12, 13. The fifth byte begins a
    // new row, so 5 is taken as it is and the sum does not carry on from 13.
    const std::vector<uint8_t> eight = bytesOf(zlibCompress(std::string("\x0A\x01\x01\x01\x05\x01", 6)));
    std::vector<uint8_t> out(6);
    ASSERT_EQ(psd_inflate_predicted(eight.data(), eight.size(), out.data(), out.size(), 4, 8), psd_status_done);
    EXPECT_EQ(out, (std::vector<uint8_t>{10, 11, 12, 13, 5, 6}));

    // The addition works on whole big-endian samples: 0x00FF + 0x0001 = 0x0100. Adding byte by
    // byte would lose the carry and give 0.
    const std::vector<uint8_t> sixteen = bytesOf(zlibCompress(be16(0x00FF) + be16(0x0001)));
    std::vector<uint8_t> wide(4);
    ASSERT_EQ(psd_inflate_predicted(sixteen.data(), sixteen.size(), wide.data(), wide.size(), 2, 16), psd_status_done);
    EXPECT_EQ(wide, (std::vector<uint8_t>{0x00, 0xFF, 0x01, 0x00}));
}

// Builds an 8-bit RGB document with the given layers. The merged planes are all 0x55, unlike the
// layer samples used below, so a test can tell which of the two pictures it is looking at.
std::string rgbLayerDocument(const std::vector<PsdLayerSpec>& layers, int32_t width = 2, int32_t height = 2)
{
    PsdDocument document;
    document.header = psdFileHeader(3, height, width, 8, 3);
    // The zero length after the layer info stands for an empty global mask block.
    document.layerAndMask = psdLayerAndMask(psdLayerInfo(layers) + be32(0));
    document.imageData = be16(0) + std::string(static_cast<size_t>(3 * width * height), '\x55');
    return psdDocumentBytes(document);
}

// A 2 x 2 layer at the document's origin. The channels are taken in the order red, green, blue,
// and a fourth one, if given, gets id -1, the transparency. The strings must already carry their
// compression code.
PsdLayerSpec rgbLayer(const std::vector<std::string>& stored)
{
    PsdLayerSpec layer;
    layer.bottom = 2;
    layer.right = 2;
    for (size_t i = 0; i < stored.size(); ++i) {
        layer.channels.push_back(PsdChannel{static_cast<int16_t>(i == 3 ? -1 : static_cast<int>(i)), stored[i]});
    }
    return layer;
}

TEST(PsdChannelData, LayerChannelsDecodeInEveryCompression)
{
    // The alpha plane contains a zero byte, so the planes are built with explicit lengths.
    const std::string red("\x10\x20\x30\x40", 4), green("\x01\x02\x03\x04", 4), blue("\xA0\xB0\xC0\xD0", 4),
        alpha("\xFF\x80\x00\x7F", 4);
    // The same four planes as raw, run-length, ZIP and predicted ZIP data. As the pixels are
    // compared with the plain planes, all four forms have to decode alike.
    const std::vector<std::vector<std::string>> forms = {
        {psdRawChannel(red), psdRawChannel(green), psdRawChannel(blue), psdRawChannel(alpha)},
        {psdPackBitsChannel(red, 2), psdPackBitsChannel(green, 2), psdPackBitsChannel(blue, 2),
         psdPackBitsChannel(alpha, 2)},
        {psdZipChannel(red, false, 2, 8), psdZipChannel(green, false, 2, 8), psdZipChannel(blue, false, 2, 8),
         psdZipChannel(alpha, false, 2, 8)},
        {psdZipChannel(red, true, 2, 8), psdZipChannel(green, true, 2, 8), psdZipChannel(blue, true, 2, 8),
         psdZipChannel(alpha, true, 2, 8)},
    };
    for (size_t form = 0; form < forms.size(); ++form) {
        SCOPED_TRACE(form);
        PsdReaderRun run(rgbLayerDocument({rgbLayer(forms[form])}));
        ASSERT_EQ(run.Run(), psd_status_done);
        ASSERT_EQ(run->layer_count, 1);
        const psd_layer& layer = run->layers[0];
        ASSERT_NE(layer.pixels, nullptr);
        for (int i = 0; i < 4; ++i) {
            // The casts matter where char is signed: 0xA0 would otherwise turn into a negative
            // number on its way to the colour.
            EXPECT_EQ(layer.pixels[i], psd_make_argb(static_cast<uint8_t>(alpha[i]), static_cast<uint8_t>(red[i]),
                                                     static_cast<uint8_t>(green[i]), static_cast<uint8_t>(blue[i])))
                << i;
        }
        // The shared buffers are gone after the layer block.
        EXPECT_EQ(run->compressed_buffer, nullptr);
        EXPECT_EQ(run->decode_buffer, nullptr);
    }
}

TEST(PsdChannelData, SixteenBitPredictedLayerKeepsHighBytes)
{
    // High and low byte differ in each sample, so a result built from the low bytes, or from bytes
    // out of order, does not match.
    const std::string plane = be16(0x1234) + be16(0x5678) + be16(0x9ABC) + be16(0xDEF0);
    PsdLayerSpec layer;
    layer.bottom = 2;
    layer.right = 2;
    for (int16_t id = 0; id < 3; ++id) {
        // The helper counts a row in bytes, hence 4 for two 16-bit samples. The decoder tested
        // above counts samples.
        layer.channels.push_back(PsdChannel{id, psdZipChannel(plane, true, 4, 16)});
    }
    PsdDocument document;
    document.header = psdFileHeader(3, 2, 2, 16, 3);
    document.layerAndMask = psdLayerAndMask(psdLayerInfo({layer}) + be32(0));
    document.imageData = be16(0) + std::string(24, '\0');
    PsdReaderRun run(psdDocumentBytes(document));
    ASSERT_EQ(run.Run(), psd_status_done);
    // Pixel 1 is 0x5678 in all three channels and keeps 0x56. Without a transparency channel the
    // layer is opaque.
    EXPECT_EQ(run->layers[0].pixels[1], psd_make_argb(255, 0x56, 0x56, 0x56));
    EXPECT_EQ(run->layers[0].pixels[3], psd_make_argb(255, 0xDE, 0xDE, 0xDE));
}

TEST(PsdChannelData, EmptyLayerReadsOnlyItsCompressionCodes)
{
    PsdLayerSpec empty;
    // Each channel is a two-byte compression code and nothing more. One of them names run-length
    // data, whose row table must be left out too, as there are no rows.
    empty.channels = {PsdChannel{0, be16(0)}, PsdChannel{1, be16(1)}, PsdChannel{2, be16(0)}};
    PsdReaderRun run(rgbLayerDocument({empty}));
    ASSERT_EQ(run.Run(), psd_status_done);
    EXPECT_EQ(run->layers[0].pixels, nullptr);
    EXPECT_EQ(run->layers[0].mask_data, nullptr);
    ASSERT_NE(run->merged, nullptr);
    // The merged data comes after the layers, so the right colour here shows that the reader took
    // neither more nor less than the codes.
    EXPECT_EQ(run->merged[0], psd_make_argb(255, 0x55, 0x55, 0x55));
}

// The layer has no area of its own but a 10 x 10 mask, so the mask must be decoded by its own size
// and not skipped with the empty picture.
TEST(PsdChannelData, MaskOnlyLayerDecodesItsMask)
{
    PsdLayerSpec masked;
    std::string mask(100, '\0');
    for (int i = 0; i < 100; ++i) {
        mask[static_cast<size_t>(i)] = static_cast<char>(i);
    }
    // The mask record is its rectangle as top, left, bottom and right, then a default colour byte,
    // a flag byte and two filler bytes, 20 in all.
    masked.maskData = lengthPrefixed(be32(0) + be32(0) + be32(10) + be32(10) + std::string("\x00\x00\x00\x00", 4));
    // Channel id -2 is the layer mask. Its bytes are 0 to 99 in order, so a lost or shifted row
    // would show.
    masked.channels = {PsdChannel{-2, psdPackBitsChannel(mask, 10)}};
    PsdReaderRun run(rgbLayerDocument({masked}));
    ASSERT_EQ(run.Run(), psd_status_done);
    const psd_layer& layer = run->layers[0];
    EXPECT_EQ(layer.pixels, nullptr);
    ASSERT_NE(layer.mask_data, nullptr);
    EXPECT_EQ(layer.mask_width, 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(layer.mask_data), 100), mask);
}

TEST(PsdChannelData, LayerChannelFaults)
{
    struct Case {
        const char* what;
        std::string stored;
        psd_status status;
    };
    const Case cases[] = {
        {"unknown compression", be16(7) + std::string(4, '\0'), psd_status_unknown_compression},
        {"broken deflate", be16(2) + std::string("junkjunk"), psd_status_invalid_deflate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first channel alone is faulty, so the status must come from it even though the two
        // after it are good.
        PsdReaderRun run(rgbLayerDocument({rgbLayer({c.stored, psdRawChannel("abcd"), psdRawChannel("abcd")})}));
        EXPECT_EQ(run.Run(), c.status);
    }
    // A channel that claims more data than the document holds.
    std::string cut =
        rgbLayerDocument({rgbLayer({psdRawChannel("abcd"), psdRawChannel("abcd"), psdRawChannel("abcd")})});
    // The last abcd is the blue channel, since the merged planes hold no such text. Cutting after
    // two of its four bytes leaves a channel length that promises more than remains.
    PsdReaderRun run(cut.substr(0, cut.rfind("abcd") + 2));
    EXPECT_EQ(run.Run(), psd_status_short_data);
}

TEST(PsdChannelData, DocumentWithoutLayersGetsOneFromTheMergedPicture)
{
    // The fourth plane mixes 0xFF and 0, so using it as transparency would make the last two
    // pixels clear and fail the comparison.
    const std::string planes = std::string("\x01\x02\x03\x04", 4) + std::string("\x05\x06\x07\x08", 4) +
                               std::string("\x09\x0A\x0B\x0C", 4) + std::string("\xFF\xFF\x00\x00", 4);
    PsdDocument document;
    document.header = psdFileHeader(4, 2, 2, 8, 3);
    document.imageData = be16(0) + planes;
    PsdReaderRun run(psdDocumentBytes(document));
    ASSERT_EQ(run.Run(), psd_status_done);
    ASSERT_EQ(run->layer_count, 1);
    const psd_layer& layer = run->layers[0];
    EXPECT_EQ(layer.width, 2);
    EXPECT_EQ(layer.bottom, 2);
    EXPECT_EQ(layer.opacity, 255);
    EXPECT_TRUE(layer.visible);
    EXPECT_EQ(layer.section_blend_mode, 23);
    // Without a layer block nothing marks the fourth plane as transparency:
    // the layer has the three colour channels and the picture is opaque.
    ASSERT_EQ(layer.channel_count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layer.layer_channels[i].id, i);
    }
    ASSERT_EQ(layer.channel_range_count, 3);
    EXPECT_EQ(layer.source_white[2], 65535);
    EXPECT_EQ(layer.grey_ranges[1], 65535);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layer.pixels[i], run->merged[i]);
    }
    // Plane by plane, pixel 1 is 2, 6 and 10, and it is opaque although the document has a fourth
    // plane.
    EXPECT_EQ(run->merged[1], psd_make_argb(255, 2, 6, 10));
    EXPECT_EQ(run->merged[3], psd_make_argb(255, 4, 8, 12));
}

TEST(PsdChannelData, MergedDataInEveryCompression)
{
    const std::string plane("\x11\x22\x33\x44\x55\x66", 6);  // 3 x 2
    const std::string zipped = zlibCompress(plane + plane + plane);
    const std::vector<std::string> forms = {
        be16(0) + plane + plane + plane,
        be16(1) + psdPackBitsRows({plane.substr(0, 3), plane.substr(3), plane.substr(0, 3), plane.substr(3),
                                   plane.substr(0, 3), plane.substr(3)}),
        be16(2) + zipped,
    };
    for (size_t form = 0; form < forms.size(); ++form) {
        SCOPED_TRACE(form);
        PsdDocument document;
        document.header = psdFileHeader(3, 2, 3, 8, 3);
        document.imageData = forms[form];
        PsdReaderRun run(psdDocumentBytes(document));
        ASSERT_EQ(run.Run(), psd_status_done);
        // Index 4 is the middle pixel of the second row, so a wrong row width or a missed row
        // changes it.
        EXPECT_EQ(run->merged[4], psd_make_argb(255, 0x55, 0x55, 0x55));
    }
    PsdDocument unknown;
    unknown.header = psdFileHeader(3, 2, 3, 8, 3);
    unknown.imageData = be16(9) + std::string(18, '\0');
    PsdReaderRun run(psdDocumentBytes(unknown));
    EXPECT_EQ(run.Run(), psd_status_unknown_compression);
}

TEST(PsdChannelData, MergedPackBitsFollowsTheSameRulesAsTheWholeBufferDecoder)
{
    // A 3 x 2 grey document: two rows, decoded from the stream as they come,
    // must give what the decoder over the whole rest of the document gives.
    struct Case {
        const char* what;
        std::string stored;
    };
    // Each case breaks a different assumption. In one, the row count says 1 but the literal runs
    // over three bytes. In another, header 0x83 repeats a byte 126 times into a plane of six.
    const Case cases[] = {
        {"literal and run", be16(3) + be16(2) + std::string("\x01\x0A\x0B\xFE\x0C", 5) + std::string("\xFE\x0D", 2)},
        {"literal past the row count",
         be16(1) + be16(2) + std::string("\x02\x01\x02\x03", 4) + std::string("\xFE\x04", 2)},
        {"skipped rows", be16(0) + be16(0x8001) + std::string("\x00\x07", 2)},
        {"more than the plane", be16(2) + be16(2) + std::string("\x83\x05", 2) + std::string("\x83\x06", 2)},
        {"literal cut by the end", be16(4) + be16(2) + std::string("\x7F\x01\x02", 3)},
        {"no-op headers", be16(3) + be16(2) + std::string("\x80\x00\x09", 3) + std::string("\xFD\x08", 2)},
        {"table cut by the end", be16(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PsdDocument document;
        document.header = psdFileHeader(1, 2, 3, 8, 1);
        document.imageData = be16(1) + c.stored;
        PsdReaderRun run(psdDocumentBytes(document));
        ASSERT_EQ(run.Run(), psd_status_done);
        // Starts from zero and not from 0xEE, because pixels for which the data runs out must come
        // out black in the merged picture.
        std::vector<uint8_t> expected(6, 0);
        const std::vector<uint8_t> in = bytesOf(c.stored);
        // Gets the same bytes without the compression code, so the two decoders are compared on
        // identical input.
        psd_unpack_bits(in.data(), in.size(), 2, expected.data(), expected.size());
        ASSERT_NE(run->merged, nullptr);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(run->merged[i], psd_make_argb(255, expected[i], expected[i], expected[i])) << i;
        }
    }
}

// With the flag set, the layer's pixels are left out, but a fault in its channel data has to end
// the run with the same status as a full read.
TEST(PsdChannelData, MergedPictureOnlyLeavesLayerPixelsButKeepsTheirFaults)
{
    const std::string plane("\x10\x20\x30\x40", 4);
    struct Case {
        const char* what;
        std::string stored;
        psd_status status;
    };
    const Case cases[] = {
        {"raw", psdRawChannel(plane), psd_status_done},
        {"packbits", psdPackBitsChannel(plane, 2), psd_status_done},
        {"zip", psdZipChannel(plane, false, 2, 8), psd_status_done},
        {"predicted zip", psdZipChannel(plane, true, 2, 8), psd_status_done},
        {"unknown compression", be16(7) + std::string(4, '\0'), psd_status_unknown_compression},
        {"broken deflate", be16(2) + std::string("junkjunk"), psd_status_invalid_deflate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = rgbLayerDocument({rgbLayer({c.stored, c.stored, c.stored})});
        PsdReaderRun whole(bytes);
        PsdReaderRun mergedOnly(bytes);
        // Must be set before Run, which does the reading.
        mergedOnly->merged_picture_only = true;
        ASSERT_EQ(whole.Run(), c.status);
        ASSERT_EQ(mergedOnly.Run(), c.status);
        if (c.status != psd_status_done) {
            continue;
        }
        ASSERT_EQ(mergedOnly->layer_count, 1);
        EXPECT_NE(whole->layers[0].pixels, nullptr);
        EXPECT_EQ(mergedOnly->layers[0].pixels, nullptr);
        ASSERT_NE(mergedOnly->merged, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(mergedOnly->merged[i], whole->merged[i]) << i;
        }
        // Also compared with a fixed colour, since the two runs could agree and both be wrong.
        EXPECT_EQ(mergedOnly->merged[0], psd_make_argb(255, 0x55, 0x55, 0x55));
    }
}

TEST(PsdChannelData, ExtraChannelsFillTheAlphaTableAfterTheMarkedTransparency)
{
    // Five planes of 0x10, 0x20 ... 0x50 and one alpha-channel name.
    std::string planes;
    for (int plane = 0; plane < 5; ++plane) {
        // Four bytes fill a 2 x 2 plane, and each plane has its own constant, so a value tells
        // which plane it came from.
        planes += std::string(4, static_cast<char>(0x10 * (plane + 1)));
    }
    struct Case {
        const char* what;
        std::string layerAndMask;
        int16_t colourChannels;
        uint8_t alphaChannel;
        psd_argb merged;
    };
    const Case cases[] = {
        {"marked: plane 3 is the transparency, plane 4 the named channel", psdTransparencyMarkingLayers(), 4, 0x50,
         psd_make_argb(0x40, 0x10, 0x20, 0x30)},
        {"unmarked: the named channel follows the colour planes", std::string(), 3, 0x40,
         psd_make_argb(255, 0x10, 0x20, 0x30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PsdDocument document;
        document.header = psdFileHeader(5, 2, 2, 8, 3);
        // One name for two extra planes, so the table has one entry and the mark decides which
        // plane fills it. The literal is split because A would extend the hex escape.
        document.resources = psdResource(1006, std::string("\x05"
                                                           "Alpha",
                                                           6));
        document.layerAndMask = c.layerAndMask;
        document.imageData = be16(0) + planes;
        PsdReaderRun run(psdDocumentBytes(document));
        ASSERT_EQ(run.Run(), psd_status_done);
        // The transparency counts as a colour channel when it is marked, which moves the named
        // channel from plane 3, with 0x40, to plane 4, with 0x50.
        EXPECT_EQ(run->colour_channels, c.colourChannels);
        ASSERT_EQ(run->alpha_channel_count, 1);
        ASSERT_NE(run->alpha_channels[0].channel_data, nullptr);
        EXPECT_EQ(run->alpha_channels[0].channel_data[3], c.alphaChannel);
        EXPECT_EQ(run->merged[0], c.merged);
    }
}

TEST(PsdChannelData, MergedDataClaimingFarMoreThanTheFileIsRefused)
{
    PsdDocument document;
    // Three planes of 10000 rows need a row table of 60000 bytes, and the document has 64. Even as
    // packed runs, 64 bytes expand to at most 32 * 128 = 4096 samples out of 300 million.
    document.header = psdFileHeader(3, 10000, 10000, 8, 3);
    document.imageData = be16(1) + std::string(64, '\0');
    PsdReaderRun run(psdDocumentBytes(document));
    EXPECT_EQ(run.Run(), psd_status_short_data);
    // No picture may be left behind: the claim is refused and merged stays null.
    EXPECT_EQ(run->merged, nullptr);
}

}  // namespace
