// Patterns of "Patt" blocks: header, channel list, decoding and conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_patterns.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// Builds one channel record. The length counts what follows it: 4 bytes of depth, 18 zero bytes,
// the compression byte and the data, so 4 data bytes give 23 + 4 = 27. The written flag and the
// length itself are outside that count.
std::string channelRecord(bool written, const std::string& data, uint8_t compression = 0, uint32_t depth = 8)
{
    return be32(written ? 1 : 0) + be32(static_cast<uint32_t>(23 + data.size())) + be32(depth) + std::string(18, '\0') +
           static_cast<char>(compression) + data;
}

// Builds a pattern without its length. Height goes before width, and the identifier is a length
// byte of 4 followed by "p-id". The palette, empty unless the pattern is indexed, sits between the
// identifier and the second version number, 3, which the reader reports as vma_version. The
// channel count is the size of the list, so unwritten records count too.
std::string patternBody(uint32_t mode, int16_t height, int16_t width, const std::vector<std::string>& channels,
                        const std::string& palette = std::string(), uint32_t version = 1)
{
    std::string body = be32(version) + be32(mode) + be16(static_cast<uint16_t>(height)) +
                       be16(static_cast<uint16_t>(width)) + descUnicode(u"pat") +
                       std::string("\x04"
                                   "p-id",
                                   5) +
                       palette + be32(3) + be32(0) + be32(0) + be32(0) + be32(static_cast<uint32_t>(height)) +
                       be32(static_cast<uint32_t>(width)) + be32(static_cast<uint32_t>(channels.size()));
    for (const std::string& channel : channels) {
        body += channel;
    }
    return body;
}

// A pattern with its length, padded to a multiple of four.
std::string pattern(const std::string& body)
{
    // The stored length is that of the unpadded body, so the reader has to round it up itself to
    // reach the next pattern. The 4-byte prefix does not alter the remainder, so padding the whole
    // equals padding the body.
    std::string bytes = lengthPrefixed(body);
    while (bytes.size() % 4 != 0) {
        bytes += '\0';
    }
    return bytes;
}

std::string documentWithPatterns(const std::string& patterns, const std::string& resources = std::string(),
                                 uint16_t depth = 8)
{
    PsdDocument document;
    // The document around the patterns is a single grey pixel, just enough for the section loop to
    // run to its end.
    document.header = psdFileHeader(1, 1, 1, depth, 1);
    document.resources = resources;
    // Two zero lengths stand for the empty layer and global mask parts; the tagged block with the
    // patterns comes after them.
    document.layerAndMask = psdLayerAndMask(be32(0) + be32(0) + "8BIMPatt" + lengthPrefixed(patterns));
    document.imageData = be16(0) + std::string(depth == 16 ? 2 : 1, '\x20');
    return psdDocumentBytes(document);
}

// Four samples for a 2 by 2 pattern, rows from the top. The lengths are explicit because the alpha
// string ends in a zero byte that a plain literal would drop.
const std::string kRed("\x10\x20\x30\x40", 4), kGreen("\x50\x60\x70\x80", 4), kBlue("\x90\xA0\xB0\xC0", 4),
    kAlpha("\xFF\x7F\x01\x00", 4);

TEST(PsdPatterns, RgbPatternTakesAlphaFromAFourthChannel)
{
    // Blue is stored run-length and the transparency as ZIP.
    const std::string blueRle = psdPackBitsRows({kBlue.substr(0, 2), kBlue.substr(2)});
    // The four channels mix raw, run-length and ZIP data, so the compression is chosen per record
    // and not per pattern. The helper's first two bytes are cut off because the record carries its
    // own compression byte.
    const std::string fourFixed =
        pattern(patternBody(3, 2, 2,
                            {channelRecord(true, kRed), channelRecord(true, kGreen), channelRecord(true, blueRle, 1),
                             channelRecord(true, psdZipChannel(kAlpha, false, 2, 8).substr(2), 2)}));
    const std::string three = pattern(
        patternBody(3, 2, 2, {channelRecord(true, kRed), channelRecord(true, kGreen), channelRecord(true, kBlue)}));
    PsdReaderRun run(documentWithPatterns(fourFixed + three));
    ASSERT_EQ(run.Run(), psd_status_done);
    ASSERT_EQ(run->pattern_count, 2);
    // Room for four is made at once, although there are only two patterns.
    EXPECT_EQ(run->pattern_capacity, 4);
    const psd_pattern& first = run->patterns[0];
    EXPECT_EQ(first.image_mode, 3);
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.name_length, 3);
    EXPECT_STREQ(first.identifier, "p-id");
    EXPECT_EQ(first.vma_version, 3);
    EXPECT_EQ(first.decoded_channels, 4);
    ASSERT_NE(first.pixels, nullptr);
    // Pixel 1 is the second sample of each channel: alpha 0x7F with 0x20, 0x60 and 0xA0.
    EXPECT_EQ(first.pixels[1], psd_make_argb(0x7F, 0x20, 0x60, 0xA0));
    EXPECT_EQ(first.pixels[3], psd_make_argb(0x00, 0x40, 0x80, 0xC0));
    // Without a fourth channel the same colours come out opaque.
    EXPECT_EQ(run->patterns[1].pixels[3], psd_make_argb(255, 0x40, 0x80, 0xC0));
}

TEST(PsdPatterns, FifthPatternGrowsTheListToEight)
{
    std::string five;
    // Each pattern's single sample is its own index, so the fifth must read back as grey 4 after
    // the list has grown from 4 to 8.
    for (int i = 0; i < 5; ++i) {
        five += pattern(patternBody(1, 1, 1, {channelRecord(true, std::string(1, static_cast<char>(i)))}));
    }
    PsdReaderRun run(documentWithPatterns(five));
    ASSERT_EQ(run.Run(), psd_status_done);
    EXPECT_EQ(run->pattern_count, 5);
    EXPECT_EQ(run->pattern_capacity, 8);
    EXPECT_EQ(run->patterns[4].pixels[0], psd_make_argb(255, 4, 4, 4));
}

TEST(PsdPatterns, LengthIsRaisedToAMultipleOfFour)
{
    const std::string body = patternBody(1, 0, 0, {});
    // A remainder of 1 gives 3 bytes of padding; the outer remainder turns 4 into 0 for a body
    // that already fits.
    const size_t pad = (4 - body.size() % 4) % 4;
    // Guards the test itself: with a body already a multiple of four, nothing would be rounded and
    // the check would prove nothing.
    ASSERT_GT(pad, 0u);
    PsdReaderRun run(lengthPrefixed(body) + std::string(pad, '\0') + "next");
    // psd_read_pattern is called without the header step, so the test sets the file length and
    // depth by hand.
    run->file_length = 1 << 20;
    run->depth = 8;
    ASSERT_EQ(psd_read_pattern(&run.Reader()), psd_status_done);
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
}

TEST(PsdPatterns, UnwrittenRecordsAndRecordsWithoutData)
{
    // A 23-byte record has no data; an unwritten one is skipped by its data.
    const std::string body = patternBody(
        1, 1, 2,
        {channelRecord(false, ""), channelRecord(false, "zz"), channelRecord(true, std::string("\x33\x44", 2))});
    // The unwritten records have lengths 23 and 25. If the "zz" of the second were not stepped
    // over, the third would be read two bytes early. Only the third adds to decoded_channels.
    PsdReaderRun run(documentWithPatterns(pattern(body)));
    ASSERT_EQ(run.Run(), psd_status_done);
    ASSERT_EQ(run->pattern_count, 1);
    EXPECT_EQ(run->patterns[0].decoded_channels, 1);
    EXPECT_EQ(run->patterns[0].pixels[1], psd_make_argb(255, 0x44, 0x44, 0x44));
}

TEST(PsdPatterns, IndexedPatternUsesItsOwnTable)
{
    // A pattern's table is interleaved, unlike the document's colour map: the first three bytes
    // are the red, green and blue of entry 0, which gives 9, 8, 7.
    std::string palette(768, '\0');
    palette[0] = 9;
    palette[1] = 8;
    palette[2] = 7;
    // The document says only one colour is in use and index 0 is transparent:
    // neither applies to a pattern.
    const std::string resources = psdResource(1046, be16(1)) + psdResource(1047, be16(0));
    const std::string body = patternBody(2, 1, 2, {channelRecord(true, std::string("\x00\x01", 2))}, palette);
    PsdReaderRun run(documentWithPatterns(pattern(body), resources));
    ASSERT_EQ(run.Run(), psd_status_done);
    // Index 0 stays opaque here; had the document's transparent index been applied, alpha would be
    // 0.
    EXPECT_EQ(run->patterns[0].pixels[0], psd_make_argb(255, 9, 8, 7));
    EXPECT_EQ(run->patterns[0].pixels[1], psd_make_argb(255, 0, 0, 0));
}

TEST(PsdPatterns, Failures)
{
    struct Case {
        const char* what;
        std::string patterns;
        psd_status status;
    };
    // Each row breaks one thing. In the last, a good pattern comes first, and its success must not
    // hide the failure of the second.
    const Case cases[] = {
        {"version 2", pattern(patternBody(1, 1, 1, {}, "", 2)), psd_status_pattern_version},
        {"mode 6", pattern(patternBody(6, 1, 1, {})), psd_status_unsupported_colour_mode},
        {"compression 7", pattern(patternBody(1, 1, 1, {channelRecord(true, "a", 7)})), psd_status_unknown_compression},
        {"broken deflate", pattern(patternBody(1, 1, 1, {channelRecord(true, "junk", 2)})), psd_status_invalid_deflate},
        {"second pattern broken",
         pattern(patternBody(1, 1, 1, {channelRecord(true, "a")})) + pattern(patternBody(1, 1, 1, {}, "", 9)),
         psd_status_pattern_version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the whole document, so the status also has to travel from the pattern reader out
        // through the section loop.
        PsdReaderRun run(documentWithPatterns(c.patterns));
        EXPECT_EQ(run.Run(), c.status);
    }
    // Data that the document does not hold.
    PsdReaderRun cut(lengthPrefixed(patternBody(1, 2, 2, {channelRecord(true, "abcd")})).substr(0, 90));
    // The cut leaves the length prefix as it was, so it promises more than the stream holds. Depth
    // is set by hand because no header is read.
    cut->depth = 8;
    EXPECT_EQ(psd_read_pattern(&cut.Reader()), psd_status_short_data);
    // A pattern that fails partway is not counted, so the list holds just complete ones.
    EXPECT_EQ(cut->pattern_count, 0);
}

}  // namespace
