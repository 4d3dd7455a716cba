/*
 * Runs single raw loaders on small byte streams built in memory and checks the pixels and levels
 * they leave in the context. Each test encodes samples it knows, opens a session over the bytes,
 * sets the geometry by hand, calls one loader and reads the result back through the session. The
 * shared setup must come before the loader, since it allocates the pixels; settings special to a
 * test go between the two.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/raw/loaders/ljpeg_loaders.h"
#include "image/raw/loaders/plain_loaders.h"
#include "image/raw/loaders/raw_store.h"
#include "support/raw_file_writer.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::RawSession;

// A context over `bytes` with the geometry a camera rule would set.
void prepare(raw::raw_context* p, int rawWidth, int rawHeight, int width, int height)
{
    p->raw_width = static_cast<uint16_t>(rawWidth);
    p->raw_height = static_cast<uint16_t>(rawHeight);
    p->width = p->image_width = static_cast<uint16_t>(width);
    p->height = p->image_height = static_cast<uint16_t>(height);
    p->cfa_pattern = 0x94949494u;
    // An identity curve over 14 bits: a sample looked up in it keeps its value, so loaded pixels
    // can be compared directly with the written ones.
    for (int i = 0; i < 0x4000; ++i) {
        p->tone_curve[i] = static_cast<uint16_t>(i);
    }
    // Zeroed and sized by the visible frame, not the raw one, so a pixel no loader writes reads as
    // 0.
    p->pixels = static_cast<raw::raw_pixel*>(calloc(static_cast<size_t>(width) * height, sizeof(raw::raw_pixel)));
}

std::string littleEndian16(const std::vector<uint16_t>& values)
{
    std::string out;
    for (uint16_t v : values) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    return out;
}

// The rows fit a limit of whole bits: the smallest count, at least one, whose power of two reaches
// the white level. White 4095 and 4096 both give 12 bits, so 4095 passes and 4096 is reported;
// white 1 gives one bit, so 2 is reported.
TEST(RawLayouts, UnpackedChecksTheBitsTheWhiteLevelAllows)
{
    struct Row {
        unsigned white;
        uint16_t sample;
        bool reported;
    };
    const Row rows[] = {{4095, 4095, false}, {4095, 4096, true}, {4096, 4095, false}, {4096, 4096, true},
                        {1, 1, false},       {1, 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.white);
        std::vector<uint16_t> samples(8 * 4, 0);
        // Index 9 is row 1, column 1 of the 8-column frame (1 * 8 + 1), the pixel read back below.
        samples[9] = row.sample;
        RawSession session(littleEndian16(samples));
        raw::raw_context* p = session.context();
        prepare(p, 8, 4, 8, 4);
        // Little-endian, to match the low-byte-first words of the stream.
        p->byte_order = 0x4949;
        p->white_level = row.white;
        image_test::StderrCapture capture;
        raw::unpacked_load_raw(p);
        EXPECT_EQ(capture.text().empty(), !row.reported);
        // A sample above the limit is reported but still stored unchanged.
        EXPECT_EQ(session.sample(1, 1), row.sample);
    }
}

TEST(RawLayouts, PackedTwelveBitWidthInBytesSkipsEachRowsPadding)
{
    const int width = 8, height = 4;
    std::vector<uint16_t> samples(width * height);
    std::string bytes;
    for (int row = 0; row < height; ++row) {
        std::vector<uint16_t> line;
        for (int col = 0; col < width; ++col) {
            // The largest value, 3 * 1000 + 7 * 111 + 7 = 3784, still fits in 12 bits.
            samples[row * width + col] = static_cast<uint16_t>(row * 1000 + col * 111 + 7);
            line.push_back(samples[row * width + col]);
        }
        for (int col = 0; col < width; col += 2) {
            const unsigned a = line[col], b = line[col + 1];
            // Two samples share three bytes, high bits first: the first pair, 0x007 and 0x076,
            // becomes 00 70 76.
            bytes += static_cast<char>(a >> 4);
            bytes += static_cast<char>((a & 15) << 4 | b >> 8);
            bytes += static_cast<char>(b & 0xFF);
        }
        bytes += '\xAB';  // one byte of padding: 13 bytes per row
    }
    bytes.append(8, '\0');
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    // The raw width goes in as 13 bytes per row; the loader must turn it into 8 samples.
    prepare(p, 13, height, width, height);
    raw::packed_12bit_load_raw(p);
    EXPECT_EQ(p->raw_width, width);
    int mismatches = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            mismatches += session.sample(row, col) != samples[row * width + col];
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(RawLayouts, EightBitBlackComesFromExtraColumnsOnlyWhenThereAreTwo)
{
    for (int extra : {1, 2}) {
        const int width = 6, height = 3, rawWidth = width + extra;
        std::string bytes;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < rawWidth; ++col) {
                // Visible columns hold 100 to 105 and the extra ones 20, so a black level of 20
                // can only come from the margin, while 3 is the preset left alone.
                bytes += static_cast<char>(col < width ? 100 + col : 20);
            }
        }
        RawSession session(bytes);
        raw::raw_context* p = session.context();
        prepare(p, rawWidth, height, width, height);
        p->black_level = 3;
        raw::eight_bit_load_raw(p);
        EXPECT_EQ(p->black_level, extra == 1 ? 3u : 20u);
        EXPECT_EQ(p->white_level, 255u);
        EXPECT_EQ(session.sample(2, 5), 105u);
    }
}

TEST(RawLayouts, LosslessFrameFillsSlicesTopToBottom)
{
    // Two slices of 4 columns over an 8 x 4 frame; the JPEG frame is 4 rows
    // of 4 two-sample pixels, values 0..31 in stream order.
    std::vector<uint16_t> stream(32);
    for (int i = 0; i < 32; ++i) {
        stream[i] = static_cast<uint16_t>(1000 + i);
    }
    RawSession session(image_test::encodeLosslessJpeg(stream, 4, 4, 2, 14, 1));
    raw::raw_context* p = session.context();
    prepare(p, 8, 4, 8, 4);
    p->slice_widths[0] = 1;
    p->slice_widths[1] = 4;
    p->slice_widths[2] = 4;
    snprintf(p->make, sizeof p->make, "Kodak");
    raw::jpeg_lossless_load_raw(p);
    int mismatches = 0;
    for (int i = 0; i < 32; ++i) {
        // Each slice takes 16 samples, 4 rows of 4, before the next begins: sample 21 lies in
        // slice 1, row 1, column 5.
        const int slice = i / 16;
        const int row = (i % 16) / 4;
        const int col = i % 4 + slice * 4;
        mismatches += session.sample(row, col) != stream[i];
    }
    EXPECT_EQ(mismatches, 0);
    // A Kodak frame takes its smallest sample as black.
    EXPECT_EQ(p->black_level, 1000u);
}

TEST(RawLayouts, TenBitCanonFillsZeroPixelsOnlyAboveSixteenHundredColumns)
{
    for (int rawWidth : {1600, 1608}) {
        // Both widths fill whole 16-bit words, 1000 and 1005 per row, so no row ends inside a
        // word.
        const int words = rawWidth * 10 / 16;
        // Every 10-bit sample 0x3FF except the very first, which is 0.
        std::vector<uint16_t> data(static_cast<size_t>(words) * 3, 0xFFFF);
        // The top ten bits are the first sample, 0; the six set bits below them begin the second,
        // which therefore stays 0x3FF.
        data[0] = 0x003F;
        RawSession session(littleEndian16(data));
        raw::raw_context* p = session.context();
        prepare(p, rawWidth, 3, 4, 2);
        raw::canon_10bit_load_raw(p);
        EXPECT_EQ(p->white_level, 0x3FFu);
        EXPECT_EQ(session.sample(0, 1), 0x3FFu);
        // At 1600 columns the zero is kept; at 1608 it is filled in, and as every other sample is
        // 0x3FF, so is the filled value.
        EXPECT_EQ(session.sample(0, 0), rawWidth > 1600 ? 0x3FFu : 0u);
    }
}

}  // namespace
