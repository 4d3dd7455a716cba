// The reader's buffered stream, file header, colour-mode data, section loop
// and release.
#include <gtest/gtest.h>

#include <string>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_reader.h"
#include "support/psd_builder.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

// Takes the depth and mode and builds a document with one channel and one pixel. The three zero
// lengths leave the colour-mode data, image resources and layer sections empty, and the zero
// 16-bit value marks the picture data as uncompressed. Two sample bytes follow, enough for one
// 16-bit sample, so at depth 8 one byte is left over.
std::string minimalDocument(uint16_t depth, uint16_t mode)
{
    return psdFileHeader(1, 1, 1, depth, mode) + be32(0) + be32(0) + be32(0) + be16(0) + std::string(2, '\x7F');
}

TEST(PsdMainLoop, EmptyStreamFailsBeforeReading)
{
    // With no bytes at all the run must end as short data, and the stream's read function must not
    // have been called once.
    PsdReaderRun run("");
    EXPECT_EQ(run.Run(), psd_status_short_data);
    EXPECT_EQ(run.ReadCalls(), 0);
}

struct HeaderCase {
    const char* what;
    std::string bytes;
    psd_status status;
};

// Calls psd_read_file_header directly instead of the whole loop, so a bare header is enough input.
// Each failing row spoils a header that would pass otherwise, which ties the status to one check.
TEST(PsdMainLoop, FileHeaderChecksInOrder)
{
    const std::string good = psdFileHeader(3, 2, 2, 8, 3);
    std::string version2 = good;
    // The signature takes bytes 0 to 3 and the big-endian version bytes 4 and 5, so this changes
    // the low byte and the version reads as 2.
    version2[5] = 2;
    std::string signature = good;
    signature[0] = 'X';
    // A header has 26 bytes, so the first row is one short. The limit is inclusive: 30000 passes
    // and 30001 fails. The row with width 300000 and depth 32 breaks two rules at once and must
    // report the dimensions, which fixes the order of those checks.
    const HeaderCase cases[] = {
        {"25 bytes", good.substr(0, 25), psd_status_short_data},
        {"signature", signature, psd_status_bad_signature},
        {"version 2", version2, psd_status_bad_version},
        {"the largest size", psdFileHeader(3, 30000, 30000, 8, 3), psd_status_done},
        {"width above the limit", psdFileHeader(3, 2, 30001, 8, 3), psd_status_bad_dimensions},
        {"height above the limit", psdFileHeader(3, 30001, 2, 8, 3), psd_status_bad_dimensions},
        {"height with its top bit set", psdFileHeader(3, -2, 2, 8, 3), psd_status_bad_dimensions},
        {"a size check comes before the depth", psdFileHeader(3, 2, 300000, 32, 3), psd_status_bad_dimensions},
        {"depth 32", psdFileHeader(3, 2, 2, 32, 3), psd_status_unsupported_depth},
        {"depth 0", psdFileHeader(3, 2, 2, 0, 3), psd_status_unsupported_depth},
        {"mode 5", psdFileHeader(3, 2, 2, 8, 5), psd_status_unsupported_colour_mode},
        {"mode 6", psdFileHeader(3, 2, 2, 8, 6), psd_status_unsupported_colour_mode},
        {"mode 10", psdFileHeader(3, 2, 2, 8, 10), psd_status_unsupported_colour_mode},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        PsdReaderRun run(c.bytes);
        EXPECT_EQ(psd_read_file_header(&run.Reader()), c.status);
    }
}

TEST(PsdMainLoop, EveryConvertibleModePassesTheHeader)
{
    for (uint16_t mode : {0, 1, 2, 3, 4, 7, 8, 9}) {
        SCOPED_TRACE(mode);
        // Channels, height and width get the different values 5, 7 and 9, so two fields read in
        // the wrong order would show.
        PsdReaderRun run(psdFileHeader(5, 7, 9, 8, mode));
        EXPECT_EQ(psd_read_file_header(&run.Reader()), psd_status_done);
        EXPECT_EQ(run->colour_mode, mode);
        EXPECT_EQ(run->channels, 5);
        // The header step sets colour_channels to the full channel count, even for modes with a
        // single colour plane.
        EXPECT_EQ(run->colour_channels, 5);
        EXPECT_EQ(run->height, 7);
        EXPECT_EQ(run->width, 9);
    }
}

TEST(PsdMainLoop, FieldsBeforeAFailingCheckAreKept)
{
    // Depth 32 is refused only after the channel count and size have been stored, so a reader that
    // failed here holds partly filled fields.
    PsdReaderRun run(psdFileHeader(4, 10, 20, 32, 3));
    EXPECT_EQ(psd_read_file_header(&run.Reader()), psd_status_unsupported_depth);
    EXPECT_EQ(run->channels, 4);
    EXPECT_EQ(run->width, 20);
    EXPECT_EQ(run->height, 10);
}

TEST(PsdMainLoop, ColourMapHoldsPlanesOfReds_GreensAndBlues)
{
    std::string map;
    for (int plane = 0; plane < 3; ++plane) {
        for (int i = 0; i < 256; ++i) {
            // Entry 200 gets red 200, green 255 - 200 = 55 and blue 200 / 2 = 100. Each plane
            // follows its own rule, so a map read as interleaved triples would give other colours.
            map += static_cast<char>(plane == 0 ? i : (plane == 1 ? 255 - i : i / 2));
        }
    }
    // The trailing "next" is a marker: reading it as a key afterwards proves that the section
    // consumed exactly its own length.
    PsdReaderRun run(lengthPrefixed(map) + "next");
    ASSERT_EQ(psd_read_colour_mode_data(&run.Reader()), psd_status_done);
    ASSERT_EQ(run->colour_map_count, 256);
    EXPECT_EQ(run->colour_map[0], psd_make_argb(255, 0, 255, 0));
    EXPECT_EQ(run->colour_map[200], psd_make_argb(255, 200, 55, 100));
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
}

TEST(PsdMainLoop, ColourMapOfTenBytesSkipsItsLastByte)
{
    // Ten bytes give 10 / 3 = 3 entries, with reds in bytes 0 to 2, greens in 3 to 5 and blues in
    // 6 to 8. Entry 2 is therefore 3, 6, 9, and the tenth byte must still be skipped for the
    // marker to line up.
    PsdReaderRun run(lengthPrefixed("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A") + "next");
    ASSERT_EQ(psd_read_colour_mode_data(&run.Reader()), psd_status_done);
    ASSERT_EQ(run->colour_map_count, 3);
    EXPECT_EQ(run->colour_map[2], psd_make_argb(255, 3, 6, 9));
    EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
}

TEST(PsdMainLoop, EmptyOrNegativeColourModeDataGivesNoMap)
{
    // 0xFFFFFFF0 is -16 as a signed 32-bit value. It counts as no data, and the position stays
    // just after the length.
    for (uint32_t length : {0u, 0xFFFFFFF0u}) {
        PsdReaderRun run(be32(length) + "next");
        EXPECT_EQ(psd_read_colour_mode_data(&run.Reader()), psd_status_done);
        EXPECT_EQ(run->colour_map, nullptr);
        EXPECT_EQ(psd_read_key(&run.Reader()), psd_key("next"));
    }
}

TEST(PsdMainLoop, ColourMapLongerThanTheDocumentIsRefused)
{
    // The length claims 3000 bytes where 30 follow. The expected status is the allocation failure,
    // not short data, and the map pointer stays null.
    PsdReaderRun run(be32(3000) + std::string(30, '\0'));
    EXPECT_EQ(psd_read_colour_mode_data(&run.Reader()), psd_status_malloc_failed);
    EXPECT_EQ(run->colour_map, nullptr);
}

TEST(PsdMainLoop, SectionsRunInOrderToTheMergedPicture)
{
    PsdReaderRun run(minimalDocument(8, 1));
    ASSERT_EQ(run.Run(), psd_status_done);
    // State 5 means all five sections are finished; a run that fails keeps the number of the
    // section it was in.
    EXPECT_EQ(run->state, 5);
    ASSERT_NE(run->merged, nullptr);
    EXPECT_EQ(run->merged[0], psd_make_argb(255, 0x7F, 0x7F, 0x7F));
}

// The header and the empty colour-mode data succeed and move the state to 2. The resource section
// then fails, and the state must not advance past it.
TEST(PsdMainLoop, FailingSectionStopsTheLoopWhereItIs)
{
    // An image resource without its signature.
    std::string bytes = psdFileHeader(1, 1, 1, 8, 1) + be32(0) + lengthPrefixed("XXXX" + std::string(8, '\0'));
    PsdReaderRun run(bytes);
    EXPECT_EQ(run.Run(), psd_status_resource_signature);
    EXPECT_EQ(run->state, 2);
}

TEST(PsdMainLoop, ReadsUpTo4096BytesGoThroughTheBuffer)
{
    // The first read empties the 4096-byte buffer exactly, so the next small read needs a second
    // stream call. That refill serves both the 2-byte and the 4-byte read.
    PsdReaderRun run(std::string(20000, 'a'));
    std::string out(4096, '\0');
    EXPECT_EQ(psd_read_bytes(&run.Reader(), &out[0], 4096), 4096);
    EXPECT_EQ(run.ReadCalls(), 1);
    EXPECT_EQ(run->buffer_fill, 4096);
    // Small reads after a refill cost no further stream call.
    EXPECT_EQ(psd_read_u16(&run.Reader()), 0x6161);
    EXPECT_EQ(psd_read_i32(&run.Reader()), 0x61616161);
    EXPECT_EQ(run.ReadCalls(), 2);
    // Counts the bytes handed to callers, 4096 + 2 + 4, and not those waiting in the buffer.
    EXPECT_EQ(run->consumed, 4096 + 6);
}

TEST(PsdMainLoop, LargerReadsGoStraightToTheStream)
{
    PsdReaderRun run(std::string(20000, 'b'));
    // One byte more than the buffered limit: the data arrives in a single stream call and the
    // buffer stays empty.
    std::string out(4097, '\0');
    EXPECT_EQ(psd_read_bytes(&run.Reader(), &out[0], 4097), 4097);
    EXPECT_EQ(run.ReadCalls(), 1);
    EXPECT_EQ(run->buffer_fill, 0);
    EXPECT_EQ(out, std::string(4097, 'b'));
    EXPECT_EQ(run->consumed, 4097);
}

TEST(PsdMainLoop, BigEndianValuesAndShortReadsGiveZero)
{
    // The last string needs its explicit length of 4 because its second byte is zero. After the
    // two flags and the 5, one byte remains, so the 4-byte read returns 0 and leaves the stream
    // exhausted.
    PsdReaderRun run(be16(0x1234) + be32(0xFEDCBA98) + beF64(-2.5) + std::string("\x01\x00\x05\x07", 4));
    EXPECT_EQ(psd_read_u16(&run.Reader()), 0x1234);
    EXPECT_EQ(psd_read_i32(&run.Reader()), static_cast<int32_t>(0xFEDCBA98));
    EXPECT_DOUBLE_EQ(psd_read_f64(&run.Reader()), -2.5);
    EXPECT_EQ(psd_read_flag(&run.Reader()), 1);
    EXPECT_EQ(psd_read_flag(&run.Reader()), 0);
    EXPECT_EQ(psd_read_u8(&run.Reader()), 5);
    EXPECT_EQ(psd_read_i32(&run.Reader()), 0);  // one byte left
    EXPECT_TRUE(psd_exhausted(&run.Reader()));
}

TEST(PsdMainLoop, SkippingPastTheEndCountsTheBytesWithoutFailing)
{
    PsdReaderRun run(std::string(100, 'x'));
    EXPECT_EQ(psd_skip_bytes(&run.Reader(), 10), 10);
    // Only 90 bytes are left, yet the full 50000 is returned and added to consumed. A caller can't
    // detect the end from this result; the later read giving 0 shows it. A negative count moves
    // nothing.
    EXPECT_EQ(psd_skip_bytes(&run.Reader(), 50000), 50000);
    EXPECT_EQ(run->consumed, 50010);
    EXPECT_EQ(psd_skip_bytes(&run.Reader(), -5), 0);
    EXPECT_EQ(psd_read_u8(&run.Reader()), 0);
}

TEST(PsdMainLoop, ReleaseFreesEverythingAndAnswersMinusOneForNull)
{
    EXPECT_EQ(psd_reader_release(nullptr), -1);
    PsdReaderRun run(minimalDocument(8, 1));
    ASSERT_EQ(run.Run(), psd_status_done);
    // Release also nulls the pointers and zeroes the buffer counters, so the reader shows no trace
    // of the freed memory.
    EXPECT_EQ(psd_reader_release(&run.Reader()), 0);
    EXPECT_EQ(run->merged, nullptr);
    EXPECT_EQ(run->layers, nullptr);
    EXPECT_EQ(run->read_buffer, nullptr);
    EXPECT_EQ(run->buffer_fill, 0);
    EXPECT_EQ(run->buffer_pos, 0);
}

}  // namespace
