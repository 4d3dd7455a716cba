/*
 * Checks the Pentax loader with files that carry their own Huffman code table. encodePef writes
 * the table and then the coded rows, and the tests either read both straight from the file start
 * through pentaxFromTable or reach the table through a maker note entry. The tree has to be built
 * before the rows are loaded, and the read position has to stand on the first coded row. The
 * coding is lossless, so loaded samples are compared with the targets themselves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/raw/context/raw_context.h"
#include "image/raw/loaders/makers/pentax_loaders.h"
#include "image/raw/parse/tiff_parser.h"
#include "raw/support/maker_bit_writer.h"
#include "raw/support/maker_runs.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::MsbBitWriter;
using image_test::RawSession;

// Code lengths of the difference lengths 0..12: a complete prefix code.
const int kLengths[13] = {2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7};
// 13 two-byte codes, then 13 length bytes.
constexpr int32_t kTableBytes = 13 * 2 + 13;

struct PefFile {
    std::string bytes;  // the code table, then the coded rows
    std::vector<uint16_t> decoded;
};

// Canonical codes for `lengths`, in the file's form: left-aligned in 12 bits.
std::vector<uint32_t> canonicalCodes(const int* lengths)
{
    std::vector<uint32_t> codes(13, 0);
    uint32_t code = 0;
    for (int length = 1; length <= 12; ++length) {
        // Indices of one length take consecutive codes, and the shift below opens the next length:
        // kLengths gives 00 and 01, then 100 and 101, then 1100 and 1101.
        for (int i = 0; i < 13; ++i) {
            if (lengths[i] == length) {
                codes[i] = code++;
            }
        }
        code <<= 1;
    }
    return codes;
}

// Our encoder, from the layout's description: consistent with the decoder
// by construction of the same reading, not proof that either matches a camera.
PefFile encodePef(int rawWidth, int height, const std::vector<int>& targets, const int* lengths = kLengths)
{
    const std::vector<uint32_t> codes = canonicalCodes(lengths);
    PefFile file;
    for (int i = 0; i < 13; ++i) {
        // Index 12 has the 7-bit code 127, stored as 127 << 5 = 0xFE0 with the high byte first;
        // this is why the tests set the byte order to 0x4D4D, big-endian.
        const uint32_t stored = codes[i] << (12 - lengths[i]);
        file.bytes += static_cast<char>(stored >> 8);
        file.bytes += static_cast<char>(stored & 0xFF);
    }
    for (int i = 0; i < 13; ++i) {
        file.bytes += static_cast<char>(0xA0 | lengths[i]);  // the high nibble is not part of the length
    }
    MsbBitWriter bits;
    int vertical[2][2] = {{0, 0}, {0, 0}};
    int horizontal[2] = {0, 0};
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < rawWidth; ++col) {
            // The first two columns are predicted from the same column two rows up, the others
            // from two columns to the left. This is a reference, so adding the difference further
            // down updates the stored predictor.
            int& predictor = col < 2 ? vertical[row & 1][col] : horizontal[col & 1];
            const int diff = targets[static_cast<size_t>(row) * rawWidth + col] - predictor;
            const int len = image_test::differenceLength(diff);
            // ASSERT_LE needs a function that returns void, so the failure is recorded here and
            // the early return keeps a longer length from indexing past the tables. The file then
            // holds only the code table.
            EXPECT_LE(len, 12) << "the code table has no longer differences";
            if (len > 12) {
                return file;
            }
            bits.put(codes[len], lengths[len]);
            // A difference of 0 is the code alone.
            if (len) {
                bits.put(image_test::differenceBits(diff, len), len);
            }
            predictor += diff;
            // The row's first pair also seeds the horizontal predictors; without this, column 2
            // would be predicted from the end of the previous row.
            if (col < 2) {
                horizontal[col] = predictor;
            }
            file.decoded.push_back(static_cast<uint16_t>(predictor));
        }
    }
    file.bytes += bits.finish();
    return file;
}

// Reads the code table at offset 0, then moves to the coded rows explicitly, wherever the tree
// reader stopped. The byte order must be set before the call, as the codes are two-byte values.
void pentaxFromTable(raw::raw_context* p)
{
    raw::raw_seek(p, 0, 0);
    raw::pentax_read_tree(p);
    raw::raw_seek(p, kTableBytes, 0);
    raw::pentax_huffman_load_raw(p);
}

std::vector<int> pentaxRamp(int width, int height)
{
    std::vector<int> values;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Values stay in 0..4094, so no difference needs more than 12 bits and no sample
            // reaches the reporting limit of 4096.
            values.push_back((row * 151 + col * 29 + (row * col) % 31 * 7 + (col & 1) * 500) % 4095);
        }
    }
    return values;
}

TEST(PentaxHuffman, RoundTripsThroughTheFilesOwnCodeTable)
{
    const int rawWidth = 36, width = 32, height = 10;
    const std::vector<int> targets = pentaxRamp(rawWidth, height);
    const PefFile file = encodePef(rawWidth, height, targets);
    RawSession session(file.bytes);
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, rawWidth, height, width, height);
    p->byte_order = 0x4D4D;
    image_test::StderrCapture capture;
    pentaxFromTable(p);
    EXPECT_EQ(capture.text(), "");
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            wrong += static_cast<int>(session.sample(row, col)) != targets[static_cast<size_t>(row) * rawWidth + col];
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PentaxHuffman, MakerNoteEntryBuildsTheTree)
{
    const int width = 12, height = 4;
    const std::vector<int> targets = pentaxRamp(width, height);
    const PefFile coded = encodePef(width, height, targets);
    // A note of one entry (0x220, 53 bytes at offset 32): 14 bytes, then the table.
    std::string note("\x00\x01\x02\x20\x00\x07\x00\x00\x00\x35\x00\x00\x00\x20", 14);
    note.append(32 - note.size(), '\0');
    note.append(14, '\x77');
    // coded.bytes begins with the code table, which completes the entry's 53 bytes; the rows
    // therefore start at 32 + 14 + 39 = 85.
    const int32_t dataStart = static_cast<int32_t>(note.size()) + kTableBytes;
    RawSession session(note + coded.bytes);
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, width, height, width, height);
    p->byte_order = 0x4D4D;
    snprintf(p->make, sizeof p->make, "PENTAX");
    raw::parse_maker_note(p, 0, 0);
    raw::raw_seek(p, dataStart, 0);
    raw::pentax_huffman_load_raw(p);
    int wrong = 0;
    for (int i = 0; i < width * height; ++i) {
        wrong += static_cast<int>(session.sample(i / width, i % width)) != targets[static_cast<size_t>(i)];
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PentaxHuffman, SamplesOfTwelveBitsOrMoreAreReported)
{
    // Row 2 is predicted from the 2000 in row 0, a difference of 2095 or 2096; from 0, the value
    // 4096 would need 13 bits.
    for (int top : {4095, 4096}) {
        // Through the same-colour sample two rows up: no difference is longer than 12 bits.
        const PefFile file = encodePef(2, 3, {2000, 0, 0, 0, top, 0});
        RawSession session(file.bytes);
        raw::raw_context* p = session.context();
        image_test::prepareMakerContext(p, 2, 3, 2, 3);
        p->byte_order = 0x4D4D;
        image_test::StderrCapture capture;
        pentaxFromTable(p);
        EXPECT_EQ(!capture.text().empty(), top == 4096);
        EXPECT_EQ(session.sample(2, 0), static_cast<unsigned>(top));
    }
}

TEST(PentaxHuffman, BrokenFilesEndWithAPictureOrTheFatalError)
{
    const PefFile file = encodePef(24, 8, pentaxRamp(24, 8));
    const auto geometry = [](raw::raw_context* p) {
        image_test::prepareMakerContext(p, 24, 8, 24, 8);
        p->byte_order = 0x4D4D;
    };
    std::string noLengths = file.bytes;
    std::string longLengths = file.bytes;
    std::string sameCodes = file.bytes;
    // The length bytes start at 26, after the 13 two-byte codes.
    for (int i = 0; i < 13; ++i) {
        noLengths[26 + i] = 0;
        longLengths[26 + i] = 15;
        sameCodes[2 * i] = sameCodes[2 * i + 1] = 0;
    }
    // The cut at 20 falls among the codes, before the first length; the one at 60 leaves 21 bytes
    // of coded rows.
    const std::vector<image_test::BrokenMakerFile> rows = {
        {"cut in the code table", file.bytes.substr(0, 20), geometry},
        {"cut in the coded rows", file.bytes.substr(0, 60), geometry},
        {"codes of no length", noLengths, geometry},
        {"codes longer than twelve bits", longLengths, geometry},
        {"every code the same", sameCodes, geometry},
        {"rows beyond the file", file.bytes,
         [](raw::raw_context* p) {
             image_test::prepareMakerContext(p, 24, 3000, 24, 3000);
             p->byte_order = 0x4D4D;
         }},
        {"picture wider than the frame", file.bytes,
         [](raw::raw_context* p) {
             image_test::prepareMakerContext(p, 24, 8, 40, 8);
             p->byte_order = 0x4D4D;
         }},
    };
    image_test::expectEachEndsCleanly(rows, pentaxFromTable);
}

TEST(PentaxHuffman, SeededMutationsNeverCrashOrHang)
{
    const auto geometry = [](raw::raw_context* p) {
        image_test::prepareMakerContext(p, 24, 8, 24, 8);
        p->byte_order = 0x4D4D;
    };
    image_test::expectMutationsEndCleanly(
        "Pentax", {encodePef(24, 8, pentaxRamp(24, 8)).bytes}, geometry, pentaxFromTable, 3000, 0x9E7A);
}

}  // namespace
