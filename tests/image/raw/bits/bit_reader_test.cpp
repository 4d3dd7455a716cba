/*
 * Checks the layers a raw picture is decoded through, from 16-bit and typed reads over single bits
 * and Huffman codes up to rows of lossless JPEG. Each test puts its bytes into a RawSession and
 * works on that session's raw_context, which holds the state the layers share: byte order,
 * stuffing flag, tree nodes and the count of reported damage. Bit reads start with a reset,
 * read_bits with -1, and a tree is built after the node pool is cleared. A JPEG is started,
 * decoded row by row and then freed; the expected samples are the ones given to the test encoder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "support/raw_file_writer.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::RawSession;

TEST(RawByteReaders, ShortReadsFillWithOnesInTheFileOrder)
{
    struct Row {
        std::string bytes;
        short order;
        uint16_t expected;
    };
    // A missing byte counts as 0xFF in its own place: a lone 0x12 is the low byte in little-endian
    // order, giving 0xFF12, and the high byte in big-endian order, giving 0x12FF. The last row is
    // a complete read for comparison.
    const Row rows[] = {{"", raw::kLittleEndian, 0xFFFF},
                        {std::string("\x12", 1), raw::kLittleEndian, 0xFF12},
                        {std::string("\x12", 1), raw::kBigEndian, 0x12FF},
                        {std::string("\x12\x34", 2), raw::kBigEndian, 0x1234}};
    for (const Row& row : rows) {
        RawSession session(row.bytes);
        session.context()->byte_order = row.order;
        EXPECT_EQ(raw::read_u16(session.context()), row.expected);
    }
}

TEST(RawByteReaders, TypedRealsFollowTheTiffTypes)
{
    // 5: rational 3/4; 10: signed rational -1/2; 8: signed short -2; 11: float 1.5.
    const std::string bytes("\x03\0\0\0\x04\0\0\0\xFF\xFF\xFF\xFF\x02\0\0\0\xFE\xFF\0\0\xC0\x3F", 22);
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    p->byte_order = raw::kLittleEndian;
    // The reads run on from one another and use up the 22 bytes as 8, 8, 2 and 4, so a type read
    // at the wrong width also spoils those after it.
    EXPECT_DOUBLE_EQ(raw::read_typed_real(p, 5), 0.75);
    EXPECT_DOUBLE_EQ(raw::read_typed_real(p, 10), -0.5);
    EXPECT_DOUBLE_EQ(raw::read_typed_real(p, 8), -2);
    EXPECT_DOUBLE_EQ(raw::read_typed_real(p, 11), 1.5);
}

TEST(RawBitReader, StuffedBytesAndMarkers)
{
    RawSession session(std::string("\xFF\x00\xA5\xFF\xD3\x55", 6));
    raw::raw_context* p = session.context();
    // With stuffing on, the 00 after an FF is dropped: FF 00 A5 yields the bits of FF and A5.
    p->ff_stuffing = 1;
    raw::read_bits(p, -1);
    // Asking for no bits gives 0 and uses nothing up, as the full 0xFF read next shows.
    EXPECT_EQ(raw::read_bits(p, 0), 0u);
    EXPECT_EQ(raw::read_bits(p, 8), 0xFFu);
    EXPECT_EQ(raw::read_bits(p, 4), 0xAu);
    EXPECT_EQ(raw::read_bits(p, 4), 0x5u);
    // FF D3 is a marker: every later read gives 0 until a reset.
    EXPECT_EQ(raw::read_bits(p, 8), 0u);
    EXPECT_EQ(raw::read_bits(p, 3), 0u);
    // The reset lifts the stop at the marker. Both marker bytes are already used up, so reading
    // goes on at 0x55.
    raw::read_bits(p, -1);
    EXPECT_EQ(raw::read_bits(p, 8), 0x55u);
}

TEST(RawBitReader, EndOfFileReadsOnesAndReportsOnce)
{
    RawSession session(std::string("\x81", 1));
    raw::raw_context* p = session.context();
    image_test::StderrCapture capture;
    raw::read_bits(p, -1);
    // The first eight bits come from the file and the missing eight are ones, hence 0x81FF.
    EXPECT_EQ(raw::read_bits(p, 16), 0x81FFu);
    EXPECT_EQ(raw::read_bits(p, 8), 0xFFu);
    const std::string text = capture.text();
    EXPECT_EQ(text, "PixImageRAW: Unexpected end of file\n");
    EXPECT_EQ(p->corrupt_reported, 1u);
}

TEST(RawHuffman, EmptyTableDecodesSymbolZeroWithoutReading)
{
    RawSession session(std::string("\x00\xFF", 2));
    raw::raw_context* p = session.context();
    raw::clear_node_pool(p);
    const uint8_t table[16] = {};
    raw::build_huffman_tree(p, table, table + sizeof table);
    raw::read_bits(p, -1);
    EXPECT_EQ(raw::huffman_decode(p, p->decode_nodes), 0);
    // Had the decode used up even one bit, these eight would be 0000 0001, since the next byte is
    // 0xFF.
    EXPECT_EQ(raw::read_bits(p, 8), 0u);
}

TEST(RawHuffman, CanonicalCodesDecodeTheirSymbols)
{
    // Lengths 2, 2, 3, 3: codes 00, 01, 100, 101 for symbols 7, 9, 4, 2.
    const uint8_t table[16 + 4] = {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 9, 4, 2};
    // 01 101 00 100 + padding: 0110 1001 00xx
    RawSession session(std::string("\x69\x3F", 2));
    raw::raw_context* p = session.context();
    // Clearing puts the next tree at the start of the pool, which is why decode_nodes can be
    // passed as its root.
    raw::clear_node_pool(p);
    raw::build_huffman_tree(p, table, table + sizeof table);
    raw::read_bits(p, -1);
    EXPECT_EQ(raw::huffman_decode(p, p->decode_nodes), 9);
    EXPECT_EQ(raw::huffman_decode(p, p->decode_nodes), 2);
    EXPECT_EQ(raw::huffman_decode(p, p->decode_nodes), 7);
    // This code, 100, takes its first bit from the end of 0x69 and the other two from 0x3F, so it
    // also covers a code that crosses a byte.
    EXPECT_EQ(raw::huffman_decode(p, p->decode_nodes), 4);
}

TEST(RawHuffman, ExhaustedNodePoolEndsTheDecode)
{
    RawSession session("");
    raw::raw_context* p = session.context();
    raw::clear_node_pool(p);
    // 16 codes of length 16 need a deep tree; built over and over without
    // clearing they outgrow the 2048 nodes.
    uint8_t table[16 + 16] = {};
    table[15] = 16;
    EXPECT_THROW(
        {
            for (int i = 0; i < 1000; ++i) {
                // A binary tree with 16 leaves has at least 31 nodes, so 1000 builds ask for far
                // more than the pool holds.
                raw::build_huffman_tree(p, table, table + sizeof table);
            }
        },
        raw::raw_fatal_error);
    EXPECT_STREQ(session.text(), "PixImageRAW: decoder table overflow\n");
}

std::vector<uint16_t> gradientRow(int columns, int components, int rows, int precision)
{
    std::vector<uint16_t> samples(static_cast<size_t>(columns) * components * rows);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The second term climbs by 1000 and falls back at each seventh sample, so differences
        // come in both signs: at 14 bits sample 6 is 6582 and sample 7 is 679. The mask keeps
        // values within the precision.
        samples[i] = static_cast<uint16_t>((i * 97 + (i % 7) * 1000) & ((1u << precision) - 1));
    }
    return samples;
}

TEST(RawLosslessJpeg, EveryPredictorRoundTrips)
{
    for (int predictor = 1; predictor <= 7; ++predictor) {
        SCOPED_TRACE(predictor);
        // Two components make a 12-byte frame header, which stays clear of the special case for
        // 9-byte ones.
        const int columns = 13, rows = 9, components = 2, precision = 14;
        const std::vector<uint16_t> samples = gradientRow(columns, components, rows, precision);
        RawSession session(image_test::encodeLosslessJpeg(samples, columns, rows, components, precision, predictor));
        raw::raw_context* p = session.context();
        raw::ljpeg_header jh;
        ASSERT_EQ(raw::sorix_ljpeg_start(p, &jh, 0), 1);
        EXPECT_EQ(jh.predictor, predictor);
        EXPECT_EQ(jh.bits, precision);
        int mismatches = 0;
        for (int row = 0; row < rows; ++row) {
            // Rows are taken in order from 0 because predictors 2 to 7 also use samples of the row
            // above.
            const uint16_t* decoded = raw::ljpeg_decode_row(p, row, &jh);
            for (int i = 0; i < columns * components; ++i) {
                mismatches += decoded[i] != samples[static_cast<size_t>(row) * columns * components + i];
            }
        }
        raw::ljpeg_free(&jh);
        EXPECT_EQ(mismatches, 0);
        // Reading past the end fills with ones and is reported, so a zero here shows that the
        // decoder stayed within the stream.
        EXPECT_EQ(p->corrupt_reported, 0u);
    }
}

TEST(RawLosslessJpeg, NotAStreamAnswersZero)
{
    // The first input has the wrong opening marker, the second opens correctly but has 00 10 where
    // a marker should follow, and the third is empty.
    const std::string inputs[] = {std::string("\xFF\xD9\xFF\xC3", 4), std::string("\xFF\xD8\x00\x10\x00\x04", 6),
                                  std::string()};
    for (const std::string& input : inputs) {
        RawSession session(input);
        raw::ljpeg_header jh;
        EXPECT_EQ(raw::sorix_ljpeg_start(session.context(), &jh, 0), 0);
        // A refused start leaves no row buffer behind, so there is nothing to free here.
        EXPECT_EQ(jh.row_buffer, nullptr);
    }
}

TEST(RawLosslessJpeg, SixteenBitDifferenceDependsOnDngVersion)
{
    // The first sample's difference from 2^15 is -32768: category 16, which
    // carries no bits except in a DNG 1.0 stream.
    const std::string stream = image_test::encodeLosslessJpeg({0x0000, 0x0001}, 1, 1, 2, 16, 1);
    struct Row {
        unsigned dngVersion;
        bool exact;
    };
    const Row rows[] = {{0, true}, {0x01010000, true}, {0x01000000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dngVersion);
        RawSession session(stream);
        raw::raw_context* p = session.context();
        p->dng_version = row.dngVersion;
        raw::ljpeg_header jh;
        ASSERT_EQ(raw::sorix_ljpeg_start(p, &jh, 0), 1);
        const uint16_t* decoded = raw::ljpeg_decode_row(p, 0, &jh);
        // In the DNG 1.0 case the decoder takes 16 further bits after the category, bits the
        // encoder never wrote for it, so the samples no longer match.
        EXPECT_EQ(decoded[0] == 0x0000 && decoded[1] == 0x0001, row.exact);
        raw::ljpeg_free(&jh);
    }
}

TEST(RawLosslessJpeg, NineByteFrameHeaderOutsideDngSkipsOneByte)
{
    // One component makes a 9-byte frame header: outside a DNG the byte
    // after it is dropped, which puts the next marker out of step.
    const std::string stream = image_test::encodeLosslessJpeg({1, 2, 3, 4}, 2, 2, 1, 12, 1);
    struct Row {
        unsigned dngVersion;
        int started;
    };
    for (const Row& row : {Row{0, 0}, Row{0x01010000, 1}}) {
        RawSession session(stream);
        session.context()->dng_version = row.dngVersion;
        raw::ljpeg_header jh;
        EXPECT_EQ(raw::sorix_ljpeg_start(session.context(), &jh, 0), row.started);
        // This also runs after a start that answered 0, so ljpeg_free has to accept a header
        // without a row buffer.
        raw::ljpeg_free(&jh);
    }
}

TEST(RawLosslessJpeg, RestartIntervalOnlyWhenGiven)
{
    const std::vector<uint16_t> samples = {100, 200, 300, 400, 500, 600, 700, 800};
    RawSession session(image_test::encodeLosslessJpeg(samples, 2, 2, 2, 12, 1));
    raw::raw_context* p = session.context();
    raw::ljpeg_header jh;
    ASSERT_EQ(raw::sorix_ljpeg_start(p, &jh, 0), 1);
    // The largest int, not 0, stands for a stream without a restart interval.
    EXPECT_EQ(jh.restart_interval, 0x7FFFFFFF);
    raw::ljpeg_free(&jh);
}

TEST(RawLosslessJpeg, DamagedHuffmanTableAndCutStreamsAreReportedNotFatal)
{
    const int columns = 16, rows = 8;
    const std::vector<uint16_t> samples = gradientRow(columns, 2, rows, 12);
    // A 12-bit stream of a DNG, so the one-byte quirk of other files stays out.
    const std::string good = image_test::encodeLosslessJpeg(samples, columns, rows, 2, 12, 1);
    struct Row {
        const char* name;
        std::string bytes;
    };
    std::string badTable = good;
    // Code counts of the table claim far more symbols than the segment has.
    const size_t dht = badTable.find("\xFF\xC4");
    // The 16 counts begin 5 bytes in, after the marker (2), the length (2) and the table's class
    // and number (1). At 255 each they claim 4080 symbols.
    for (int i = 0; i < 16; ++i) {
        badTable[dht + 5 + i] = static_cast<char>(0xFF);
    }
    // For two components the scan header takes 12 bytes with its marker, so a cut at 14 leaves two
    // bytes of coded data.
    const Row inputs[] = {{"cut in the data", good.substr(0, good.size() / 2)},
                          {"cut after the header", good.substr(0, good.find("\xFF\xDA") + 14)},
                          {"bad table", badTable}};
    for (const Row& input : inputs) {
        SCOPED_TRACE(input.name);
        RawSession session(input.bytes);
        raw::raw_context* p = session.context();
        p->dng_version = 0x01010000;
        image_test::StderrCapture capture;
        raw::ljpeg_header jh;
        int mismatches = 0;
        // Damage may end in either of two ways: wrong samples, checked after the try, or the fatal
        // table overflow, checked in the handler. The throw skips the free inside the try, so the
        // handler frees the header itself.
        try {
            ASSERT_EQ(raw::sorix_ljpeg_start(p, &jh, 0), 1);
            for (int row = 0; row < jh.rows; ++row) {
                const uint16_t* decoded = raw::ljpeg_decode_row(p, row, &jh);
                for (int i = 0; i < columns * 2; ++i) {
                    mismatches += decoded[i] != samples[static_cast<size_t>(row) * columns * 2 + i];
                }
            }
            raw::ljpeg_free(&jh);
        } catch (const raw::raw_fatal_error& error) {
            raw::ljpeg_free(&jh);
            EXPECT_EQ(error.code, 2);
            EXPECT_STREQ(session.text(), "PixImageRAW: decoder table overflow\n");
            continue;
        }
        // The damage shows in the samples; a cut stream says so once.
        EXPECT_GT(mismatches, 0);
        const std::string text = capture.text();
        // Only the cut streams are shorter than the good one; the bad table keeps the full length,
        // so no message is demanded of it.
        if (input.bytes.size() < good.size()) {
            EXPECT_EQ(text.find("PixImageRAW: "), 0u) << text;
        }
    }
}

}  // namespace
