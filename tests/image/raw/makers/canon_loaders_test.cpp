/*
 * Checks the Canon compressed and PowerShot 600 loaders on input built in memory, so the right
 * samples are known. For the compressed format, encodeCrw takes its codes from trees the decoder
 * builds, and the coded bytes go through a RawSession whose context is given a matching geometry
 * before the loader runs. For the PowerShot 600, packPs600Row packs the rows, and separate tests
 * hand ratios, levels or multipliers straight to the white balance and matrix steps. The broken,
 * mutated and stripped inputs at the end are only asked to finish in an orderly way, not to give a
 * certain picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/loaders/makers/canon_loaders.h"
#include "image/raw/loaders/raw_store.h"
#include "raw/support/maker_bit_writer.h"
#include "raw/support/maker_runs.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::HuffmanCodes;
using image_test::MsbBitWriter;
using image_test::RawSession;

// The two code tables of each set, as the compressed layout is read: our
// encoder works from the same description as the decoder, so a round trip
// shows the two agree, not that either matches a camera.
const uint8_t kFirst2[] = {0,    0,    6,    3,    1,    1,    2,    0,    0,    0,    0,    0,    0,    0,
                           0,    0,    0x06, 0x05, 0x07, 0x04, 0x08, 0x03, 0x09, 0x02, 0x00, 0x0A, 0x01, 0x0B,
                           0xFF};
// The first 16 bytes count the codes of length 1 to 16, and the symbols follow, shortest code
// first. Here that is one code of 2 bits, four of 3, two of 4, three of 5, one of 6 and two of 7,
// which makes the 13 symbols listed. A changed count needs the symbol list changed with it.
const uint8_t kFirst0[] = {0,    1,    4,    2,    3,    1,    2,    0,    0,    0,    0,    0,    0,    0,
                           0,    0,    0x04, 0x03, 0x05, 0x06, 0x02, 0x07, 0x01, 0x08, 0x09, 0x00, 0x0A, 0x0B,
                           0xFF};

TEST(CanonCompressed, FirstTreesHoldTheCanonicalCodesOfTheirTables)
{
    struct Row {
        unsigned set;
        const uint8_t* table;
        size_t size;
    };
    // Set 9 is expected to give the same tree as set 2, since set numbers above 2 fall back to the
    // last set.
    const Row rows[] = {{0, kFirst0, sizeof kFirst0}, {2, kFirst2, sizeof kFirst2}, {9, kFirst2, sizeof kFirst2}};
    for (const Row& row : rows) {
        // This context only holds the trees. The bits are read through the context of a separate
        // session, made anew for each symbol, so one code cannot disturb the next.
        const auto tables = std::make_unique<raw::raw_context>();
        raw::init_raw_context(tables.get());
        raw::canon_crw_tables(tables.get(), row.set);
        const HuffmanCodes codes(row.table, row.size);
        for (size_t i = 16; i < row.size; ++i) {
            MsbBitWriter out;
            codes.put(out, row.table[i]);
            const std::string bytes = out.finish(0);
            // The zero bytes give the decoder something to read past a code that may be only two
            // bits long.
            image_test::RawSession session(bytes + std::string(4, '\0'));
            raw::raw_context* p = session.context();
            raw::read_bits(p, -1);
            EXPECT_EQ(raw::huffman_decode(p, tables->decode_nodes), row.table[i]) << "set " << row.set;
        }
    }
}

// The second tables are long: the encoder reads them back from the trees
// the decoder built, walking every code.
struct TreeCodes {
    // Indexed by symbol, each entry holds the code and its length in bits. A length of 0 means the
    // tree has no code for that symbol.
    std::vector<std::pair<uint32_t, int>> bySymbol = std::vector<std::pair<uint32_t, int>>(256, {0, 0});
    void walk(const raw::decoder_node* node, uint32_t code, int length)
    {
        // A node without a first child is taken as a leaf, so each inner node must have both
        // children. If a symbol sits on several leaves, the first one reached from the left keeps
        // its code.
        if (node->child[0] == nullptr) {
            if (bySymbol[node->leaf & 0xFF].second == 0) {
                bySymbol[node->leaf & 0xFF] = {code, length};
            }
            return;
        }
        // Going to child 0 appends a 0 bit and going to child 1 appends a 1 bit. The path 1, 0, 1
        // therefore gives code 5 with length 3.
        walk(node->child[0], code << 1, length + 1);
        walk(node->child[1], code << 1 | 1, length + 1);
    }
};

// A frame to encode, margins included, stored row by row. rawWidth * rawHeight should be a
// multiple of 64, because encodeCrw writes whole blocks only and would leave out a shorter rest.
// The width must be even for the two predictors to follow the column parity.
struct CrwPicture {
    int rawWidth = 0;
    int rawHeight = 0;
    std::vector<uint16_t> samples;  // raw frame, 12 bits with low bits, else 10
    bool lowBits = false;
    unsigned tableSet = 0;
};

void putSymbol(MsbBitWriter& out, const TreeCodes& codes, int symbol)
{
    const auto& code = codes.bySymbol.at(static_cast<size_t>(symbol));
    // The assertion leaves only this helper. The test is marked as failed, but the encoder carries
    // on without the symbol.
    ASSERT_GT(code.second, 0) << "symbol " << symbol << " has no code";
    out.put(code.first, code.second);
}

void putDifference(MsbBitWriter& out, int diff)
{
    const int len = image_test::differenceLength(diff);
    // A zero difference is fully told by its length symbol, so no bits follow it.
    if (len) {
        out.put(image_test::differenceBits(diff, len), len);
    }
}

// Builds a file of 540 leading bytes, room for the low bits if there are any, and then the coded
// blocks. In each block the samples become differences from the previous sample of the same column
// parity, and the differences are written as symbols for zero runs and lengths, each followed by
// its difference bits.
std::string encodeCrw(const CrwPicture& picture)
{
    // Trees as the decoder builds them, so the encoder uses the same codes.
    const auto tables = std::make_unique<raw::raw_context>();
    raw::init_raw_context(tables.get());
    raw::canon_crw_tables(tables.get(), picture.tableSet);
    TreeCodes first, second;
    first.walk(tables->decode_nodes, 0, 0);
    second.walk(tables->second_table, 0, 0);

    const int w = picture.rawWidth;
    // Two bits a sample make four samples a byte, so a 128 x 40 frame needs 1280 bytes. The coded
    // data then starts at 540 + 1280 = 1820, although the low bits themselves begin at byte 26.
    const size_t lowBytes = picture.lowBits ? static_cast<size_t>(picture.rawHeight) * w / 4 : 0;
    std::string file(540 + lowBytes, '\0');
    if (picture.lowBits) {
        for (int row = 0; row < picture.rawHeight; row += 8) {
            const size_t at = 26 + static_cast<size_t>(row) * w / 4;
            // The last band may have fewer than eight rows. Without the limit the loop would read
            // past the end of the samples.
            const int bandSamples = (picture.rawHeight - row < 8 ? picture.rawHeight - row : 8) * w;
            for (int k = 0; k < bandSamples; ++k) {
                const unsigned low = picture.samples[static_cast<size_t>(row) * w + k] & 3;
                // The first sample of each four takes the lowest two bits. Sample 5 of a band goes
                // to byte 1, shifted left by 2.
                file[at + k / 4] = static_cast<char>(file[at + k / 4] | low << ((k % 4) * 2));
            }
        }
    }
    MsbBitWriter out(true);
    int carry = 0;
    int base[2] = {0, 0};
    uint64_t count = 0;
    const size_t total = static_cast<size_t>(w) * picture.rawHeight;
    // Blocks are 64 samples in a row and take no notice of row ends. With a width of 72 the second
    // block covers the last 8 samples of row 0 and the first 56 of row 1.
    for (size_t start = 0; start + 64 <= total; start += 64) {
        int diffs[64];
        for (int i = 0; i < 64; ++i) {
            // Both predictors go back to 512 at the start of a row, which can fall in the middle
            // of a block, so samples are counted over the whole picture and not per block.
            if (count++ % w == 0) {
                base[0] = base[1] = 512;
            }
            // Only the upper ten bits are coded when the low two are stored apart, so 512 is the
            // middle of the range in both modes.
            const int value = picture.samples[start + i] >> (picture.lowBits ? 2 : 0);
            diffs[i] = value - base[i & 1];
            base[i & 1] = value;
        }
        // The first difference of a block is itself coded as a change from the first difference of
        // the block before. If those are 20 and then 25, the second block writes 5. The carry must
        // be the full 25 afterwards, not the 5.
        const int first0 = diffs[0] - carry;
        carry = diffs[0];
        putSymbol(out, first, image_test::differenceLength(first0));
        putDifference(out, first0);
        int last = 0;
        // Finds the last nonzero difference, after which the block can be closed with one symbol.
        for (int i = 1; i < 64; ++i) {
            last = diffs[i] ? i : last;
        }
        int pos = 1;
        while (pos <= last) {
            int run = 0;
            // This needs no bound of its own: pos is at most last, and the difference at last is
            // not zero.
            while (diffs[pos + run] == 0) {
                ++run;
            }
            // A run has only four bits in a symbol, so each full 16 zeros are written as 0xF0
            // first. A run of 20 becomes one 0xF0 and then a symbol with run 4.
            while (run >= 16) {
                putSymbol(out, second, 0xF0);
                run -= 16;
                pos += 16;
            }
            const int diff = diffs[pos + run];
            // The run goes in the high four bits and the length of the difference in the low four,
            // so two zeros before a difference of length 3 give 0x23.
            putSymbol(out, second, run << 4 | image_test::differenceLength(diff));
            putDifference(out, diff);
            pos += run + 1;
        }
        // Symbol 0 ends the block early. A block whose last difference is nonzero is already full
        // at 63, and an end symbol there would be taken as the start of the next block.
        if (last < 63) {
            putSymbol(out, second, 0x00);
        }
    }
    file += out.finish(64);
    // Without the low-bits block the probe must meet a stuffed 0xFF.
    if (!picture.lowBits) {
        // The explicit length is needed, as the string would otherwise stop at its zero byte.
        file += std::string("\xFF\x00", 2);
    }
    return file;
}

// A smooth picture with texture; `bits` wide; the margin columns flat.
std::vector<uint16_t> testFrame(int rawWidth, int rawHeight, int bits, int marginLeft, int width, uint16_t dark)
{
    std::vector<uint16_t> frame(static_cast<size_t>(rawWidth) * rawHeight);
    const int top = (1 << bits) - 1;
    for (int row = 0; row < rawHeight; ++row) {
        for (int col = 0; col < rawWidth; ++col) {
            // The remainder keeps values below the top of the range, 0 to 1022 for ten bits. The
            // extra 40 on odd columns makes the two parities differ, so mixing up their predictors
            // would show.
            int value = (row * 37 + col * 11 + (row * col) % 29 * 5 + ((col & 1) ? 40 : 0)) % top;
            if (col < marginLeft || col >= marginLeft + width) {
                value = dark;
            } else if (bits == 12 && (row == 16 || row == 17)) {
                // Low-bit bytes of 0xFF where the probe looks first.
                value |= 3;
            }
            frame[static_cast<size_t>(row) * rawWidth + col] = static_cast<uint16_t>(value);
        }
    }
    return frame;
}

// Counts the visible samples that differ. The session is addressed without margins and the frame
// with them, so the margins are added on the frame side only.
int mismatches(RawSession& session, const std::vector<uint16_t>& frame, int rawWidth, int left, int top, int width,
               int height)
{
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            wrong += session.sample(row, col) != frame[static_cast<size_t>(row + top) * rawWidth + col + left];
        }
    }
    return wrong;
}

TEST(CanonCompressed, RoundTripsTheMosaicWithAndWithoutLowBits)
{
    struct Row {
        const char* name;
        int rawWidth, rawHeight;
        bool lowBits;
        unsigned tableSet;
        unsigned compression;  // what the file's rule says
    };
    const Row rows[] = {
        {"ten bits, set 0", 128, 40, false, 0, 0},
        {"ten bits, set 1", 128, 24, false, 1, 1},
        {"twelve bits, set 2", 128, 40, true, 2, 2},
        {"rows not a multiple of the block, set 1", 72, 16, false, 1, 1},
        {"values above 2 choose set 2", 128, 24, true, 2, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int bits = row.lowBits ? 12 : 10;
        // Six masked columns remain on the left and two on the right, with two spare rows above
        // and two below.
        const int left = 6, top = 2, width = row.rawWidth - 8, height = row.rawHeight - 4;
        CrwPicture picture;
        picture.rawWidth = row.rawWidth;
        picture.rawHeight = row.rawHeight;
        picture.lowBits = row.lowBits;
        picture.tableSet = row.tableSet;
        // 240 is 60 with two zero low bits added, so both modes code the same upper ten bits in
        // the masked columns.
        picture.samples = testFrame(row.rawWidth, row.rawHeight, bits, left, width, row.lowBits ? 240 : 60);
        RawSession session(encodeCrw(picture));
        raw::raw_context* p = session.context();
        image_test::prepareMakerContext(p, row.rawWidth, row.rawHeight, width, height);
        p->left_margin = left;
        p->top_margin = top;
        p->compression = row.compression;
        // Starting from twelve bits lets the check below see that the loader lowers the level to
        // 0x3FF for ten-bit files and leaves it alone otherwise.
        p->white_level = 0xFFF;
        // In the low-bits files, 128 wide, row 16 starts at byte 26 + 16 * 128 / 4 = 538. Its
        // first eight columns fill bytes 538 and 539, so bytes 540 and 541 are both 0xFF, and a
        // 0xFF followed by a nonzero byte makes the probe answer 1.
        EXPECT_EQ(raw::canon_low_bits_probe(p), row.lowBits ? 1 : 0);
        image_test::StderrCapture capture;
        raw::canon_compressed_load_raw(p);
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(mismatches(session, picture.samples, row.rawWidth, left, top, width, height), 0);
        EXPECT_EQ(p->white_level, row.lowBits ? 0xFFFu : 0x3FFu);
        // Flat masked columns of both parities: nothing to even out.
        EXPECT_EQ(p->black_level, row.lowBits ? 240u : 60u);
    }
}

TEST(CanonCompressed, TheWrongTableSetDoesNotReproduceThePicture)
{
    CrwPicture picture;
    picture.rawWidth = 64;
    picture.rawHeight = 8;
    picture.tableSet = 2;
    picture.samples = testFrame(64, 8, 10, 0, 64, 0);
    RawSession session(encodeCrw(picture));
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, 64, 8, 64, 8);
    // The file was coded with set 2 but is decoded with set 0. This shows that the round trips
    // above do depend on the set and would notice a wrong choice. The error output is captured
    // without a check, as wrong codes may or may not be reported.
    p->compression = 0;
    image_test::StderrCapture quiet;
    raw::canon_compressed_load_raw(p);
    EXPECT_GT(mismatches(session, picture.samples, 64, 0, 0, 64, 8), 0);
}

TEST(CanonCompressed, MaskedColumnsOfUnequalParityEvenOutTheOddColumns)
{
    // Left masked columns: even ones at 80, odd ones at 50. The visible odd
    // columns get the difference added, black is the even columns' level.
    const int rawWidth = 64, rawHeight = 8, left = 6, width = 56;
    CrwPicture picture;
    picture.rawWidth = rawWidth;
    picture.rawHeight = rawHeight;
    picture.samples = testFrame(rawWidth, rawHeight, 10, left, width, 0);
    for (int row = 0; row < rawHeight; ++row) {
        for (int col = 0; col < rawWidth; ++col) {
            if (col < left || col >= left + width) {
                // The columns left of the margin give a negative distance, and the lowest bit
                // still tells odd from even: column 5 is at -1, which counts as odd and gets 50.
                picture.samples[static_cast<size_t>(row) * rawWidth + col] = (col - left) & 1 ? 50 : 80;
            } else {
                // Visible samples stay at or below 511, so adding the 30 for odd columns reaches
                // 541 at most and stays within ten bits.
                picture.samples[static_cast<size_t>(row) * rawWidth + col] &= 0x1FF;
            }
        }
    }
    RawSession session(encodeCrw(picture));
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, rawWidth, rawHeight, width, rawHeight);
    p->left_margin = left;
    raw::canon_compressed_load_raw(p);
    int wrong = 0;
    for (int row = 0; row < rawHeight; ++row) {
        for (int col = 0; col < width; ++col) {
            // Odd columns are expected 80 - 50 = 30 higher than they were coded, and even columns
            // unchanged.
            const unsigned expected
                = picture.samples[static_cast<size_t>(row) * rawWidth + col + left] + (col & 1 ? 30 : 0);
            wrong += session.sample(row, col) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(p->black_level, 80u);
}

TEST(CanonCompressed, LowBitsProbeReadsTheEscapesAfterTheHeader)
{
    struct Row {
        const char* name;
        // Offsets and values written over a file of 0x11 bytes, so the only 0xFF bytes are those
        // named here.
        std::vector<std::pair<size_t, uint8_t>> bytes;
        int expected;
    };
    // Together the rows fix the rule: the answer is 1 unless a 0xFF followed by zero is found, and
    // a later 0xFF with a nonzero byte after it turns it back to 1. The search starts at byte 540
    // and stays within the first 16384 bytes, so 16382 is the last place where a pair can start.
    const Row rows[] = {
        {"no 0xFF at all", {}, 1},
        {"a stuffed 0xFF", {{600, 0xFF}, {601, 0}}, 0},
        {"a marker-like pair", {{600, 0xFF}, {601, 0x12}}, 1},
        {"stuffed first, then a marker-like pair", {{600, 0xFF}, {601, 0}, {900, 0xFF}, {901, 3}}, 1},
        {"a pair inside the header is not looked at", {{539, 0xFF}, {540, 0}}, 1},
        {"the last pair of the probe", {{16382, 0xFF}, {16383, 0}}, 0},
        {"beyond the probe", {{16383, 0xFF}, {16384, 0}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string file(20000, '\x11');
        for (const auto& [at, value] : row.bytes) {
            file[at] = static_cast<char>(value);
        }
        RawSession session(file);
        EXPECT_EQ(raw::canon_low_bits_probe(session.context()), row.expected);
    }
    // The 0xFF is the last byte of the file. The expected 0 means that the byte missing after it
    // counts as zero.
    RawSession shortFile(std::string(600, '\0') + "\xFF");
    EXPECT_EQ(raw::canon_low_bits_probe(shortFile.context()), 0);
}

// PowerShot 600: ten bytes per eight 10-bit samples.
std::string packPs600Row(const std::vector<uint16_t>& samples, size_t rowBytes)
{
    std::string out(rowBytes, '\0');
    // Only whole groups that fit in the row are packed. Samples left over are dropped and the rest
    // of the row stays zero.
    for (size_t g = 0; g * 8 + 8 <= samples.size() && g * 10 + 10 <= rowBytes; ++g) {
        const uint16_t* s = &samples[g * 8];
        uint8_t* d = reinterpret_cast<uint8_t*>(&out[g * 10]);
        for (int k = 0; k < 4; ++k) {
            // The upper eight bits of samples 0 to 3 go to bytes 0, 2, 3 and 4, as byte 1 is kept
            // for their low bits. Samples 4 to 7 go to bytes 5 to 8, with their low bits in byte
            // 9.
            d[k == 0 ? 0 : k + 1] = static_cast<uint8_t>(s[k] >> 2);
            d[5 + k] = static_cast<uint8_t>(s[4 + k] >> 2);
        }
        // The two low-bit bytes run in opposite directions: sample 0 has the highest pair here,
        // while sample 4 has the lowest pair in byte 9. Low bits of 1, 2, 3, 0 make 0x6C in this
        // byte and would make 0x39 in the other.
        d[1] = static_cast<uint8_t>((s[0] & 3) << 6 | (s[1] & 3) << 4 | (s[2] & 3) << 2 | (s[3] & 3));
        d[9] = static_cast<uint8_t>((s[4] & 3) | (s[5] & 3) << 2 | (s[6] & 3) << 4 | (s[7] & 3) << 6);
    }
    return out;
}

const unsigned kCmygPattern = 0xE1E4E1E4u;
// Gains by row & 3 and column & 1, in steps of 1/512 because the product is shifted right by 9.
// The smallest, 1109, also sets the expected white level.
const int kPhase[4][2] = {{1141, 1145}, {1128, 1109}, {1178, 1149}, {1128, 1109}};

TEST(CanonPs600, InterleavesRowsScalesByPhaseAndTakesBlackFromExtraColumns)
{
    const int rawWidth = 16, width = 12, height = 5;
    const size_t rowBytes = rawWidth * 5 / 4;
    std::vector<std::vector<uint16_t>> input(height);
    std::string file;
    for (int r = 0; r < height; ++r) {
        for (int col = 0; col < rawWidth; ++col) {
            // The extra columns alternate between 24 and 26, which gives the average of 25.
            // Visible samples start at 200, so none falls below black.
            input[r].push_back(static_cast<uint16_t>(col < width ? 200 + r * 100 + col * 7 : 24 + (col & 1) * 2));
        }
        file += packPs600Row(input[r], rowBytes);
    }
    RawSession session(file);
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, rawWidth, height, width, height, kCmygPattern);
    p->color_count = 4;
    raw::canon_ps600_load_raw(p);
    // Extra columns average 25: black 21.
    const int black = 21;
    // Input rows fill the even picture rows first and then the odd ones. The gain follows the row
    // where a sample lands, not the row it was read from.
    const int landing[5] = {0, 2, 4, 1, 3};
    int wrong = 0;
    for (int r = 0; r < height; ++r) {
        const int row = landing[r];
        for (int col = 0; col < width; ++col) {
            // Input row 1, column 0 holds 300 and lands on row 2, so it becomes (300 - 21) * 1178
            // >> 9 = 641.
            const unsigned expected = static_cast<unsigned>((input[r][col] - black) * kPhase[row & 3][col & 1]) >> 9;
            wrong += session.sample(row, col) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Black was already taken off each sample, so a level left here would be subtracted a second
    // time.
    EXPECT_EQ(p->black_level, 0u);
    // With the smallest gain the white level is 1002 * 1109 >> 9 = 2170. A full sample reaches at
    // least that value at each phase.
    EXPECT_EQ(p->white_level, static_cast<unsigned>(((0x3FF - black) * 1109) >> 9));
    EXPECT_EQ(p->keep_raw_color, 0u);
}

TEST(CanonPs600, EvenHeightDropsTheRowThatLandsBelowThePicture)
{
    const int rawWidth = 8, height = 4;
    std::string file;
    for (int r = 0; r < height; ++r) {
        // The raw width equals the picture width, so there are no extra columns to take black
        // from, and the values expected below have nothing subtracted.
        file += packPs600Row(std::vector<uint16_t>(rawWidth, static_cast<uint16_t>(300 + r * 100)), 10);
    }
    RawSession session(file);
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, rawWidth, height, rawWidth, height, kCmygPattern);
    raw::canon_ps600_load_raw(p);
    // Input rows land on 0, 2, (4: dropped), 1; row 3 stays empty.
    EXPECT_EQ(session.sample(0, 0), static_cast<unsigned>(300 * kPhase[0][0]) >> 9);
    EXPECT_EQ(session.sample(2, 0), static_cast<unsigned>(400 * kPhase[2][0]) >> 9);
    EXPECT_EQ(session.sample(1, 0), static_cast<unsigned>(600 * kPhase[1][0]) >> 9);
    EXPECT_EQ(session.sample(3, 0), 0u);
}

TEST(CanonPs600, FixedWhiteInterpolatesBetweenTheNearestTemperatures)
{
    RawSession session("");
    raw::raw_context* p = session.context();
    raw::canon_ps600_fixed_white(p);
    // The expected balance lies (1311 - 1119) / 280 = 0.686 of the way from the lower entry to the
    // upper one. For channel 0 that is a level of about 457, and the multiplier is its inverse.
    const double frac = (1311.0 - 1119) / (1399 - 1119);
    const double lo[4] = {396, 348, 448, 537}, hi[4] = {485, 431, 508, 688};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p->channel_multipliers[i], 1 / (frac * hi[i] + (1 - frac) * lo[i]), 1e-7) << i;
    }
}

TEST(CanonPs600, ColourCheckFitsCorrectsOrRejects)
{
    struct Row {
        const char* name;
        bool flash;
        int ratio0, ratio1, margin;
        // A result of 0 means the pair fits, 1 that it was corrected in place and 2 that it was
        // rejected.
        int result, ratio0After, ratio1After;
    };
    // The first ratio may lie 20 above its target, but as far below it as the margin allows. With
    // a target of -38 and a margin of 150, everything from -188 to -18 fits. A pair whose second
    // ratio was clamped counts as corrected even if the first ratio needed no change.
    const Row rows[] = {
        // target = -38 - (398 * 0 >> 10) = -38
        {"on the line", false, -38, 0, 150, 0, -38, 0},
        {"at the upper edge", false, -18, 0, 150, 0, -18, 0},
        {"just above: corrected by the miss limit", false, -17, 0, 150, 1, -18, 0},
        {"far above: rejected", false, 600, 0, 150, 2, 600, 0},
        {"below within the margin", false, -188, 0, 150, 0, -188, 0},
        {"blue ratio out of range", false, 0, 500, 150, 2, 0, 500},
        // clamped to 307, the second line: -123 + (48 * 307 >> 10) = -109
        {"blue ratio clamped marks the pair", false, -99, 400, 150, 1, -99, 307},
        // above 197 the other line: -123 + (48 * 250 >> 10) = -112
        {"the second line", false, -112, 250, 150, 0, -112, 250},
        // flash: ratio1 clamped to 12, target -38 - (398 * 12 >> 10) = -42
        {"flash clamps the blue ratio", true, -43, 100, 80, 1, -43, 12},
        {"flash inside the range", true, -43, 12, 80, 0, -43, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawSession session("");
        raw::raw_context* p = session.context();
        p->flash_fired = row.flash ? 1.0f : 0.0f;
        int ratio[2] = {row.ratio0, row.ratio1};
        EXPECT_EQ(raw::canon_ps600_colour_check(p, ratio, row.margin), row.result);
        // After a rejection the contents of the pair are left open, so they are not compared.
        if (row.result != 2) {
            EXPECT_EQ(ratio[0], row.ratio0After);
            EXPECT_EQ(ratio[1], row.ratio1After);
        }
    }
}

// A flat frame with one level per colour of the four-colour pattern.
void fillByColour(RawSession& session, const int levels[4])
{
    raw::raw_context* p = session.context();
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col) {
            raw::store_sample(p, row, col, static_cast<unsigned>(levels[raw::cfa_colour_at(p, row, col)]));
        }
    }
}

TEST(CanonPs600, AutoWhiteWeighsTheCellsThatFitTheDaylightLine)
{
    RawSession session("");
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, 40, 40, 40, 40, kCmygPattern);
    const int levels[4] = {1000, 900, 1000, 1000};
    fillByColour(session, levels);
    // The fixed balance comes first, because it is what remains if no cell passes, as the next
    // test shows.
    raw::canon_ps600_fixed_white(p);
    raw::canon_ps600_auto_white(p);
    // Multipliers go against the levels: the colour at 900 needs 1000 / 900 = 1.11 times the gain
    // of one at 1000. Comparing ratios to channel 0 leaves the overall scale out of the check.
    EXPECT_NEAR(p->channel_multipliers[1] / p->channel_multipliers[0], 1000.0 / 900, 1e-5);
    EXPECT_NEAR(p->channel_multipliers[2] / p->channel_multipliers[0], 1.0, 1e-6);
    EXPECT_NEAR(p->channel_multipliers[3] / p->channel_multipliers[0], 1.0, 1e-6);
}

TEST(CanonPs600, AutoWhiteKeepsTheFixedBalanceWhenNoCellPasses)
{
    RawSession session("");
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, 40, 40, 40, 40, kCmygPattern);
    const int levels[4] = {100, 120, 100, 100};  // below the usable level
    fillByColour(session, levels);
    raw::canon_ps600_fixed_white(p);
    float fixed[4];
    memcpy(fixed, p->channel_multipliers, sizeof fixed);
    raw::canon_ps600_auto_white(p);
    // The comparison is byte for byte, so even a small recalculation of the fixed balance would
    // fail.
    EXPECT_EQ(memcmp(fixed, p->channel_multipliers, sizeof fixed), 0);
}

TEST(CanonPs600, MatrixRowFollowsTheBalanceAndTheFlash)
{
    struct Row {
        float m1, m3;  // with m2 = 1
        bool flash;
        // The matrix entries are whole numbers divided by 1024, and checking the first column of
        // the three output rows is enough to see which correction was applied: -1203 stands for
        // about -1.175.
        int first[3];  // expected 1024 x matrix[i][0]
    };
    const Row rows[] = {
        {1.1f, 0.5f, false, {-1203, 1388, -1641}},  // row 1
        {1.5f, 0.5f, false, {-190, 2153, -452}},    // row 3
        {1.5f, 1.0f, false, {-190, 1861, -432}},    // row 4
        {1.5f, 3.0f, false, {-190, 1861, -432}},    // nothing fits: row 0
        {3.0f, 0.5f, false, {-190, 1861, -432}},    // row 0
        {1.1f, 0.5f, true, {-807, 1388, -230}},     // flash: row 5
    };
    for (const Row& row : rows) {
        RawSession session("");
        raw::raw_context* p = session.context();
        p->color_count = 4;
        p->channel_multipliers[1] = row.m1;
        p->channel_multipliers[2] = 1;
        p->channel_multipliers[3] = row.m3;
        p->flash_fired = row.flash ? 1.0f : 0.0f;
        raw::canon_ps600_matrix(p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(p->camera_to_rgb[i][0], row.first[i] / 1024.0f) << row.m1 << " " << row.m3;
        }
    }
}

// The size, the left margin of 2, the width of 60 and table set 1 must agree with crwGeometry. If
// one changes alone, the undamaged seed no longer decodes to its own picture.
CrwPicture brokenSeed()
{
    CrwPicture picture;
    picture.rawWidth = 64;
    picture.rawHeight = 16;
    picture.tableSet = 1;
    picture.samples = testFrame(64, 16, 10, 2, 60, 30);
    return picture;
}

void crwGeometry(raw::raw_context* p)
{
    image_test::prepareMakerContext(p, 64, 16, 60, 16);
    p->left_margin = 2;
    p->compression = 1;
}

TEST(CanonCompressed, BrokenFilesEndWithAPictureOrTheFatalError)
{
    const std::string good = encodeCrw(brokenSeed());
    // Without low bits the codes start at byte 540, so the loop replaces all of them. The low-bits
    // probe now meets 0xFF followed by 0xFF and answers 1, which takes the loader down the
    // low-bits path too.
    std::string lying = good;
    // A code that walks off the tree, over and over.
    for (size_t i = 540; i < lying.size(); ++i) {
        lying[i] = '\xFF';
    }
    const std::vector<image_test::BrokenMakerFile> rows = {
        {"cut in the header", good.substr(0, 100), crwGeometry},
        {"cut in the coded data", good.substr(0, 600), crwGeometry},
        {"codes that all lie", lying, crwGeometry},
        {"rows beyond the file", good,
         [](raw::raw_context* p) {
             // The common geometry is set first and then spoiled. In the other order crwGeometry
             // would put the good values back.
             crwGeometry(p);
             p->raw_height = 4000;
         }},
        {"margins beyond the frame", good,
         [](raw::raw_context* p) {
             crwGeometry(p);
             p->left_margin = 500;
             p->top_margin = 300;
         }},
        {"a frame narrower than one block", good,
         [](raw::raw_context* p) {
             crwGeometry(p);
             // 3 x 16 is 48 samples, less than a single block of 64.
             p->raw_width = 3;
         }},
        {"no frame", good,
         [](raw::raw_context* p) {
             crwGeometry(p);
             p->raw_width = 0;
         }},
    };
    image_test::expectEachEndsCleanly(rows, raw::canon_compressed_load_raw);
}

TEST(CanonPs600, BrokenFilesEndWithAPictureOrTheFatalError)
{
    const auto geometry = [](raw::raw_context* p) { image_test::prepareMakerContext(p, 16, 5, 12, 5, kCmygPattern); };
    // A row takes 16 * 5 / 4 = 20 bytes, so 7 bytes end inside the first. The two cases with a raw
    // width of 8 leave no columns to average for black, once because the picture is just as wide
    // and once because it is wider.
    const std::vector<image_test::BrokenMakerFile> rows = {
        {"empty", "", geometry},
        {"cut in the first row", std::string(7, '\x55'), geometry},
        {"no extra columns", std::string(200, '\x55'),
         [](raw::raw_context* p) { image_test::prepareMakerContext(p, 8, 5, 8, 5, kCmygPattern); }},
        {"narrower than the picture", std::string(200, '\xFF'),
         [](raw::raw_context* p) {
             image_test::prepareMakerContext(p, 8, 5, 12, 5, kCmygPattern);
         }},
        {"one row", std::string(200, '\xFF'),
         [](raw::raw_context* p) { image_test::prepareMakerContext(p, 16, 1, 12, 1, kCmygPattern); }},
    };
    image_test::expectEachEndsCleanly(rows, raw::canon_ps600_load_raw);
}

TEST(CanonCompressed, SeededMutationsNeverCrashOrHang)
{
    CrwPicture low = brokenSeed();
    low.lowBits = true;
    for (uint16_t& s : low.samples) {
        // Lifts the ten-bit samples to twelve bits with both low bits set, 30 becoming 123, so the
        // low-bits block consists of 0xFF bytes.
        s = static_cast<uint16_t>(s << 2 | 3);
    }
    image_test::expectMutationsEndCleanly("compressed CRW", {encodeCrw(brokenSeed()), encodeCrw(low)}, crwGeometry,
        raw::canon_compressed_load_raw, 3000, 0xC4A0);
}

TEST(CanonPs600, SeededMutationsNeverCrashOrHang)
{
    std::string seed;
    for (int r = 0; r < 5; ++r) {
        std::vector<uint16_t> row;
        for (int col = 0; col < 16; ++col) {
            row.push_back(static_cast<uint16_t>(col < 12 ? 300 + r * 90 + col * 11 : 30));
        }
        // 16 samples fill exactly two groups of ten bytes, which matches the geometry below with
        // its 12 visible and 4 extra columns.
        seed += packPs600Row(row, 20);
    }
    image_test::expectMutationsEndCleanly(
        "PowerShot 600", {seed},
        [](raw::raw_context* p) { image_test::prepareMakerContext(p, 16, 5, 12, 5, kCmygPattern); },
        raw::canon_ps600_load_raw, 2000, 0x600);
}

TEST(CanonCompressed, StrippedCrwFailsCleanly)
{
    const image_test::StrippedRun run = image_test::runStrippedFixture("CanonRaw.crw");
    // The checks below only make sense for the compressed loader, so another choice skips the test
    // instead of failing it.
    if (run.loader != raw::raw_loader_id::canon_compressed) {
        GTEST_SKIP() << "identification gives this file another loader";
    }
    // The two checks belong together: a load that stops early must leave a message, and one that
    // runs to its end must have reported the missing data.
    EXPECT_TRUE(run.finished || !run.text.empty());
    EXPECT_TRUE(run.reported || !run.finished);
}

}  // namespace
