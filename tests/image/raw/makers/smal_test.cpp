/*
 * Tests two raw loaders and a hole-filling step on files built in memory. multiSegment writes the
 * header, segment table and data that the multi-segment loader follows; single-segment files are a
 * 32-byte header holding a data offset, then data. Each test opens a RawSession on the bytes, sets
 * the geometry before calling the routine, and reads samples back through the session. Segment
 * data is seeded noise, so the loader tests check which rows were filled, the levels and the
 * messages rather than exact pictures. The closing tests damage the same layouts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/smal.h"
#include "image/raw/loaders/raw_store.h"
#include "raw/support/maker_encoders.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::append32le;
using image_test::RawSession;

// The standard fixes the mt19937 sequence for a given seed, so a seed yields the same bytes on
// each platform and a failure can be repeated. The cast keeps the low eight bits of each draw.
std::string noise(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += static_cast<char>(random());
    }
    return out;
}

// A plane: a sample equals the mean of its neighbours at equal distance on either side, so a
// correct refill restores it exactly. The minimum is 40, so the spoiled value 3 can't pass for a
// right one.
unsigned linear(int row, int col)
{
    return static_cast<unsigned>(10 * col + 7 * row + 40);
}

// For width 16 this picks columns 1, 5, 9, 13 and 2, 6, 10. Column 14 also has remainder 2 but
// fails col < 14, so it keeps its linear value.
bool refilled(int col, int width)
{
    return (col % 4 == 1 && col < width - 1) || (col % 4 == 2 && col < width - 2);
}

TEST(RawSmal, HoleRowsTakeMediansOrTheirRowNeighbours)
{
    // Rows are holes by ((row - raw height) & 7): with 16 rows, row 4 is bit
    // 4 and row 6 bit 6 (rows 12 and 14 too). The refilled columns of the
    // hole rows from 2 to 13 start out wrong.
    for (unsigned mask : {0x10u, 0x50u}) {
        SCOPED_TRACE(mask);
        RawSession session("");
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, 16, 16, 16, 16);
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) {
                // Row 4 gives (4 - 16) & 7 = 4 and row 12 gives 4 too, so mask 0x10 spoils both;
                // 0x50 adds row 6. Row 14 matches bit 6 but lies outside the 2 to 13 range and is
                // stored intact.
                const bool hole = ((mask >> ((row - 16) & 7)) & 1) && row >= 2 && row < 14;
                raw::store_sample(p, row, col, hole && refilled(col, 16) ? 3 : linear(row, col));
            }
        }
        raw::smal_fill_holes(p, mask);
        int mismatches = 0;
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) {
                mismatches += session.sample(row, col) != linear(row, col);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(RawSmal, WithoutHolesNothingIsRefilled)
{
    RawSession session("");
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, 16, 16, 16, 16);
    // Row 4, column 5 is a place that mask 0x10 would refill, so the 3 survives only if the zero
    // mask is honoured.
    raw::store_sample(p, 4, 5, 3);
    raw::smal_fill_holes(p, 0);
    EXPECT_EQ(session.sample(4, 5), 3u);
}

// A multi-segment file: header fields at 67 (table offset, count), 78
// (hole mask) and 88 (end of the last segment), the table, then the data.
std::string multiSegment(const std::vector<std::pair<uint32_t, std::string>>& segments, unsigned holes)
{
    std::string out(96, '\0');
    const uint32_t table = static_cast<uint32_t>(out.size());
    // Data starts after the table, at eight bytes per segment: two segments put it at 96 + 16 =
    // 112. If the first holds ten bytes, the second entry's offset is 122.
    uint32_t at = table + 8u * static_cast<uint32_t>(segments.size());
    std::string data;
    for (const auto& [first, bytes] : segments) {
        append32le(out, first);
        append32le(out, at + static_cast<uint32_t>(data.size()));
        data += bytes;
    }
    image_test::put32le(out, 67, table);
    // The count is a single byte, so at most 255 segments can be described.
    out[71] = static_cast<char>(segments.size());
    out[78] = static_cast<char>(holes);
    image_test::put32le(out, 88, at + static_cast<uint32_t>(data.size()));
    return out + data;
}

int nonZeroSamples(RawSession& session, int fromRow, int toRow, int width)
{
    int count = 0;
    for (int row = fromRow; row < toRow; ++row) {
        for (int col = 0; col < width; ++col) {
            count += session.sample(row, col) != 0;
        }
    }
    return count;
}

TEST(RawSmal, LastTwelveBytesOfASegmentNeverChangeItsSamples)
{
    const int width = 16, height = 4;
    // Segment one (rows 0-1) has ten bytes of data, all inside its last
    // twelve; segment two (rows 2-3) has plenty.
    const std::string file = multiSegment({{0, noise(10, 1)}, {2 * width, noise(4000, 2)}}, 0);
    RawSession session(file);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, height, width, height);
    p->byte_order = raw::kLittleEndian;
    image_test::StderrCapture quiet;
    raw::smal_multi_segment_load_raw(p);
    EXPECT_EQ(p->white_level, 0xFFu);
    EXPECT_EQ(nonZeroSamples(session, 0, 2, width), 0);
    EXPECT_GT(nonZeroSamples(session, 2, 4, width), 0);
}

TEST(RawSmal, SingleSegmentDecodesFromItsOffsetAndTurnsGammaOff)
{
    const int width = 16, height = 4;
    std::string file(32, '\0');
    // The offset equals the header size, so decoding must begin at the first noise byte.
    file[16] = 32;  // the data offset, little-endian
    file += noise(4000, 3);
    RawSession session(file);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, height, width, height);
    p->byte_order = raw::kLittleEndian;
    // Set to 1 beforehand so that the zero checked below must come from the loader.
    p->apply_gamma = 1;
    raw::smal_single_segment_load_raw(p);
    EXPECT_EQ(p->apply_gamma, 0u);
    EXPECT_EQ(p->white_level, 0xFFu);
    EXPECT_GT(nonZeroSamples(session, 0, height, width), 0);
}

TEST(RawSmal, SegmentStartingInsideDecodedSamplesIsSkipped)
{
    const int width = 16, height = 4;
    std::vector<std::pair<uint32_t, std::string>> segments;
    // The picture has 64 samples. Segments start by turns at 60 and 0, so a start of 0 comes after
    // one of 60, and the loader has to report it.
    for (int i = 0; i < 200; ++i) {
        segments.push_back({static_cast<uint32_t>(i % 2 ? 0 : 60), noise(64, static_cast<unsigned>(i))});
    }
    RawSession session(multiSegment(segments, 0));
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, height, width, height);
    p->byte_order = raw::kLittleEndian;
    image_test::StderrCapture capture;
    raw::smal_multi_segment_load_raw(p);
    EXPECT_NE(capture.text().find("Corrupt data"), std::string::npos);
}

}  // namespace

namespace {

void prepareSmal(raw::raw_context* p)
{
    image_test::prepareGeometry(p, 16, 4, 16, 4);
    p->byte_order = raw::kLittleEndian;
}

std::string multiSeed()
{
    return multiSegment({{0, noise(300, 5)}, {32, noise(300, 6)}}, 0x10);
}

std::string singleSeed()
{
    std::string file(32, '\0');
    file[16] = 32;
    return file + noise(600, 7);
}

TEST(RawSmal, BrokenFilesEndWithAPictureOrAnError)
{
    const std::string multi = multiSeed();
    std::string farTable = multi;
    // Offset 67 is the table offset; 100 is the data offset in the first table entry, which starts
    // at 96.
    image_test::put32le(farTable, 67, 0x7FFFFF00);
    std::string farSegment = multi;
    image_test::put32le(farSegment, 100, 0x7FFFFF00);
    std::string manySegments = multi;
    manySegments[71] = static_cast<char>(0xFF);
    // The seed is 96 + 16 + 600 = 712 bytes. Dropping 590 leaves 122, ten of them data; cutting at
    // 70 loses the last byte of the table offset and the count. A count of 255 asks for 2040 table
    // bytes.
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in the data", multi.substr(0, multi.size() - 590), true, {}},
            {"table beyond the file", farTable, false, {}},
            {"segment beyond the file", farSegment, true, {}},
            {"more segments than the table holds", manySegments, false, {}},
            {"cut in the header", multi.substr(0, 70), false, {}},
        },
        prepareSmal, raw::smal_multi_segment_load_raw);
    // The first row keeps four data bytes; the second asks for 4000 raw rows from 600 bytes.
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in the data", singleSeed().substr(0, 36), true, {}},
            {"data beyond the file", singleSeed(), true, [](raw::raw_context* p) { p->raw_height = 4000; }},
        },
        prepareSmal, raw::smal_single_segment_load_raw);
}

TEST(RawSmal, SeededMutationsOfBothLayoutsEnd)
{
    // The geometry doesn't come from the file, so the callback sets it before running the loader.
    image_test::expectMutationsEnd({multiSeed()}, 300, 0x5A11, [](raw::raw_context* p) {
        prepareSmal(p);
        raw::smal_multi_segment_load_raw(p);
    });
    image_test::expectMutationsEnd({singleSeed()}, 300, 0x5A12, [](raw::raw_context* p) {
        prepareSmal(p);
        raw::smal_single_segment_load_raw(p);
    });
}

}  // namespace
