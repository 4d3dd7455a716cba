/*
 * Checks the Kodak raw loaders by building files from known samples and comparing what the loaders
 * store with those samples. The encoders mirror the readers step by step: they keep the same
 * predictors, refill points and code trees, so an encoder and its loader must change together. A
 * typical test encodes the samples, opens a RawSession on the bytes, sets the geometry and any
 * format fields, runs the loader, and then counts mismatches. Mismatches are summed and checked
 * once so that a broken loader gives one failure instead of thousands. The second half reuses the
 * encoders to seed truncated, altered and mutated files, where the loaders have to finish but
 * their pixels are not compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/kodak.h"
#include "image/raw/loaders/raw_store.h"
#include "raw/support/maker_encoders.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::append16be;
using image_test::differenceBits;
using image_test::append32be;
using image_test::RawSession;

// One coded block of the 65000 layout: a length nibble per value, then the
// values' bits, least significant first, in big-endian 16-bit units, as
// many units as the reader fetches.
std::string codedBlock(const std::vector<int>& diffs)
{
    // The count is rounded up to a multiple of four and the extra values are zero, so 5
    // differences become 8 values and 4 length bytes.
    const size_t count = (diffs.size() + 3) & ~size_t{3};
    std::vector<int> values(diffs);
    values.resize(count, 0);
    std::string out;
    for (size_t i = 0; i < count; i += 2) {
        // The first value of a pair has its length in the low nibble and the second in the high
        // one, so lengths 3 and 12 give the byte 0xC3.
        out += static_cast<char>(differenceBits(values[i]) | differenceBits(values[i + 1]) << 4);
    }
    std::vector<int> bits;
    // A count of 4 modulo 8 leaves the length bytes two short of a multiple of four, and one
    // 16-bit unit fills the gap. For 100 values that is 50 length bytes plus 2, after which bits
    // arrive 32 at a time.
    size_t loaded = (count & 7) == 4 ? 16 : 0;
    size_t used = 0;
    for (int v : values) {
        const int len = differenceBits(v);
        // This follows the reader's refills, because the number of units written depends on when
        // it runs short and not just on the total of bits. With 3 bits left and a 5-bit value, 32
        // more are loaded and the value straddles the two loads; with exactly 5 left nothing is
        // loaded.
        if (loaded - used < static_cast<size_t>(len)) {
            loaded += 32;
        }
        // A negative difference is stored as v + 2^len - 1, which leaves its top bit clear, while
        // a positive one has it set. For example -5 in 3 bits becomes 2 (binary 010) and +5 stays
        // 5 (binary 101).
        const unsigned field = static_cast<unsigned>(v < 0 ? v + (1 << len) - 1 : v);
        for (int b = 0; b < len; ++b) {
            bits.push_back((field >> b) & 1);
        }
        used += static_cast<size_t>(len);
    }
    // Bits that were loaded but not used are written as zeros. As loaded grows by 16 or 32, it
    // stays a multiple of 16 and the loop below finds a full unit each time.
    bits.resize(loaded, 0);
    for (size_t unit = 0; unit < loaded; unit += 16) {
        unsigned word = 0;
        for (int b = 0; b < 16; ++b) {
            word |= static_cast<unsigned>(bits[unit + b]) << b;
        }
        append16be(out, word);
    }
    return out;
}

// The plain layout of a block: 12-bit values in groups of eight.
std::string plainBlock(const std::vector<int>& values)
{
    // The size must be a multiple of eight, since each step reads values[i] to values[i + 7]. Six
    // words carry eight values: the last six fill the low 12 bits, and the first two are cut into
    // nibbles that take the top four bits. With 0xD12 and 0x345 first and 0x0FF third, the top
    // nibbles are D, 3, 1, 4, 2, 5 and the first word is 0xD0FF.
    std::string out;
    for (size_t i = 0; i < values.size(); i += 8) {
        const unsigned v0 = static_cast<unsigned>(values[i]), v1 = static_cast<unsigned>(values[i + 1]);
        const unsigned nibbles[6] = {v0 >> 8, v1 >> 8, (v0 >> 4) & 15, (v1 >> 4) & 15, v0 & 15, v1 & 15};
        for (int j = 0; j < 6; ++j) {
            append16be(out, nibbles[j] << 12 | static_cast<unsigned>(values[i + 2 + j]));
        }
    }
    return out;
}

// A repeatable sample in the range 0 to 4095 that jumps between neighbours, so the differences
// take many lengths and both signs. Both differences and plain values fit in 12 bits. For row 0,
// column 1 it gives 13 + 400 = 413.
int sampleOf(int row, int col)
{
    return static_cast<int>((row * 977u + col * col * 13u + (col % 7) * 400u) % 4096);
}

// A hundred is 4 modulo 8, so this takes the path where a lone 16-bit unit precedes the 32-bit
// loads. The differences run from -150 to 150, which covers both signs and the zero-extension rule
// for negative ones.
TEST(RawKodak, BlockOfAHundredValuesStartsWithTwoBytes)
{
    std::vector<int> diffs;
    for (int i = 0; i < 100; ++i) {
        diffs.push_back((i * 37) % 301 - 150);
    }
    const std::string block = codedBlock(diffs);
    // The filler after the block lets a reader that fetches too much succeed in doing so, and the
    // position check at the end then catches it.
    RawSession session(block + std::string(16, '\x5A'));
    raw::raw_context* p = session.context();
    int16_t out[100 + 8];
    EXPECT_EQ(raw::kodak_65000_read_block(p, out, 100), 0);
    int mismatches = 0;
    for (int i = 0; i < 100; ++i) {
        mismatches += out[i] != diffs[i];
    }
    EXPECT_EQ(mismatches, 0);
    // 50 length bytes, then exactly the units the reader fetched.
    EXPECT_EQ(raw::raw_tell(p), static_cast<int32_t>(block.size()));
}

// The return value 1 tells the caller that the output holds samples and not differences. The top
// nibble of 0xD12 lands in the high half of the first byte, where 13 is no valid length and so
// marks the plain layout.
TEST(RawKodak, LengthAboveTwelveSwitchesTheBlockToPlainValues)
{
    std::vector<int> values = {0xD12, 0x345, 0x0FF, 0x800, 0xABC, 0x001, 0x777, 0xFFF};
    RawSession session(plainBlock(values));
    raw::raw_context* p = session.context();
    p->byte_order = raw::kBigEndian;
    int16_t out[16];
    EXPECT_EQ(raw::kodak_65000_read_block(p, out, 8), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[i], values[i]) << i;
    }
}

TEST(RawKodak, BayerRunsOfDifferencesAndPlainBlocksComeBack)
{
    // A width of 300 splits each row into runs of 256 and 44 values, so both a full run and a
    // short one are read. The short one is 4 modulo 8 and starts with the single 16-bit unit.
    const int width = 300, height = 3;
    std::string bytes;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; col += 256) {
            const int length = width - col < 256 ? width - col : 256;
            std::vector<int> run;
            for (int i = 0; i < length; ++i) {
                run.push_back(sampleOf(row, col + i));
            }
            if (row == 1 && col == 0) {
                // The top nibble 14 selects the plain layout for this run. Its values are stored
                // as they are, so no predictor is applied, and the expected image below has to
                // carry the same 0xE00 at row 1, column 0.
                run[0] = 0xE00;  // a nibble above 12 in the first byte
                run.resize((length + 7) & ~7, 0);
                bytes += plainBlock(run);
                continue;
            }
            std::vector<int> diffs;
            // There is one predictor for even and one for odd columns, because neighbours in a
            // Bayer row have different colours. Both restart at zero for each run of 256, not for
            // each row.
            int predictor[2] = {0, 0};
            for (int i = 0; i < length; ++i) {
                diffs.push_back(run[i] - predictor[i & 1]);
                predictor[i & 1] = run[i];
            }
            bytes += codedBlock(diffs);
        }
    }
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, height, width, height);
    p->byte_order = raw::kBigEndian;
    image_test::StderrCapture quiet;
    raw::kodak_65000_bayer_load_raw(p);
    EXPECT_TRUE(quiet.text().empty()) << quiet.text();
    int mismatches = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const int expected = row == 1 && col == 0 ? 0xE00 : sampleOf(row, col);
            mismatches += session.sample(row, col) != static_cast<unsigned>(expected);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The three colours are interleaved, and each is summed on its own, starting again from zero at
// each block. Width 260 gives a block of 256 pixels (768 values) and one of 4 pixels (12 values),
// so a loader that carried its sums over would fail from column 256 on.
TEST(RawKodak, RgbRunsSumTheirDifferences)
{
    const int width = 260, height = 2;
    std::string bytes;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; col += 256) {
            const int length = width - col < 256 ? width - col : 256;
            std::vector<int> diffs;
            int sum[3] = {0, 0, 0};
            for (int i = 0; i < length; ++i) {
                for (int c = 0; c < 3; ++c) {
                    const int v = sampleOf(row * 3 + c, col + i);
                    diffs.push_back(v - sum[c]);
                    sum[c] = v;
                }
            }
            bytes += codedBlock(diffs);
        }
    }
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, height, width, height, 0);
    raw::kodak_65000_rgb_load_raw(p);
    int mismatches = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            for (int c = 0; c < 3; ++c) {
                mismatches += p->pixels[row * width + col][c] != sampleOf(row * 3 + c, col);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Each 2x2 cell is coded as four luma differences followed by one Cb and one Cr difference. The
// width of 8 makes four cells, so a pair of rows is a single block of 24 values.
TEST(RawKodak, YccCellsGiveLumaPlusChroma)
{
    const int width = 8, height = 4;
    std::string bytes;
    auto luma = [](int row, int col) { return 200 + row * 60 + col * 25; };
    auto cb = [](int row, int cell) { return (row * 17 + cell * 29) % 90 - 45; };
    auto cr = [](int row, int cell) { return (row * 23 + cell * 11) % 70 - 35; };
    for (int row = 0; row < height; row += 2) {
        std::vector<int> diffs;
        int y[2][2] = {};
        int cbSum = 0, crSum = 0;
        for (int i = 0; i < width; i += 2) {
            for (int j = 0; j < 2; ++j) {
                for (int k = 0; k < 2; ++k) {
                    const int v = luma(row + j, i + k);
                    // The index k ^ 1 names the left neighbour in the same row: for k = 1 the
                    // value just stored, for k = 0 the right column of the previous cell. In row 0
                    // the lumas 200, 225, 250 therefore give the differences 200, 25, 25.
                    diffs.push_back(v - y[j][k ^ 1]);
                    y[j][k] = v;
                }
            }
            diffs.push_back(cb(row, i / 2) - cbSum);
            diffs.push_back(cr(row, i / 2) - crSum);
            cbSum = cb(row, i / 2);
            crSum = cr(row, i / 2);
        }
        bytes += codedBlock(diffs);
    }
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, height, width, height, 0);
    raw::kodak_ycc_load_raw(p);
    int mismatches = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // All four pixels of a cell share one chroma pair, hence the row rounded down to even
            // and the halved column. In the first cell Cb is -45 and Cr is -35, so g is 20, and
            // the first pixel with luma 200 becomes red 185, green 220, blue 175. The shift must
            // round down for negative sums.
            const int b = cb(row & ~1, col / 2), r = cr(row & ~1, col / 2);
            const int g = -((b + r + 2) >> 2);
            const int expected[3] = {luma(row, col) + g + r, luma(row, col) + g, luma(row, col) + g + b};
            for (int c = 0; c < 3; ++c) {
                mismatches += p->pixels[row * width + col][c] != expected[c];
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The two chessboard tables, as the layout defines them.
constexpr uint8_t kChess[2][16] = {{0, 1, 5, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                   {0, 3, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}};
// Each row of kChess adds up to ten, one code for each of these symbols. A symbol is the bit
// length of a prediction error.
constexpr uint8_t kChessSymbols[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Strips of 32 rows, each predicted from its own earlier bytes.
std::string encode262(const std::vector<uint8_t>& frame, int rawWidth, int rawHeight)
{
    const std::vector<image_test::PrefixCode> codes[2] = {image_test::prefixCodes(kChess[0], kChessSymbols, 10),
                                                          image_test::prefixCodes(kChess[1], kChessSymbols, 10)};
    // The offset table has one entry more than there are strips: 40 rows give (40 + 63) >> 5 = 3
    // entries for 2 strips. The spare entry is written as zero below.
    const int strips = (rawHeight + 63) >> 5;
    std::vector<std::string> data;
    for (int strip = 0; strip * 32 < rawHeight; ++strip) {
        image_test::PlainMsbBitWriter bits;
        // The history starts anew for each strip, so its first row never looks back at the strip
        // before, and the strips can be decoded independently.
        std::vector<int> buffer(static_cast<size_t>(rawWidth) * 32);
        int i = 0;
        for (int row = strip * 32; row < rawHeight && row < strip * 32 + 32; ++row) {
            for (int col = 0; col < rawWidth; ++col, ++i) {
                const int chess = (row + col) & 1;
                // Squares with an even row + col use the two diagonal neighbours in the row above.
                // The odd ones use the byte two columns back and the one two rows up, which lie on
                // squares of the same parity. At the right edge the upper-right index wraps to the
                // first byte of the current row, which is already coded.
                int a = chess ? i - 2 : i - rawWidth - 1;
                int b = chess ? i - 2 * rawWidth : i - rawWidth + 1;
                // Near the left edge the first index would point into an earlier row, so it is
                // dropped and the other neighbour stands in for it. Only where both are missing
                // does the byte two columns back serve, as at row 0, column 2. Columns 0 and 1 of
                // a strip's first row are then predicted as 0. The order of these tests matters,
                // since each one uses the result of the one before.
                if (col <= chess) {
                    a = -1;
                }
                if (a < 0) {
                    a = b;
                }
                if (b < 0) {
                    b = a;
                }
                if (a < 0 && col > 1) {
                    a = b = i - 2;
                }
                const int prediction = a < 0 ? 0 : (buffer[a] + buffer[b]) >> 1;
                const int value = frame[static_cast<size_t>(row) * rawWidth + col];
                const int diff = value - prediction;
                const int len = differenceBits(diff);
                bits.put(codes[chess][len].code, codes[chess][len].length);
                bits.put(static_cast<uint32_t>(diff < 0 ? diff + (1 << len) - 1 : diff), len);
                buffer[i] = value;
            }
        }
        bits.finish();
        // The four zero bytes count towards the strip's size, so the next offset points past them.
        data.push_back(bits.bytes + std::string(4, '\0'));
    }
    std::string out;
    // The first strip follows directly after the table of big-endian 32-bit offsets, which for
    // three entries is at byte 12.
    uint32_t at = 4u * strips;
    for (int s = 0; s < strips; ++s) {
        append32be(out, s < static_cast<int>(data.size()) ? at : 0);
        at += s < static_cast<int>(data.size()) ? static_cast<uint32_t>(data[s].size()) : 0;
    }
    for (const std::string& d : data) {
        out += d;
    }
    return out;
}

// Forty rows make one full strip and one of 8 rows, which tests the restart of the prediction at
// row 32. The margin columns are 0, 1, 18 and 19. Each holds 10 to 14 eight times over, so the
// black level must be the mean, 1920 / 160 = 12.
TEST(RawKodak, ChessboardCodeComesBackWithBlackFromTheMargins)
{
    const int rawWidth = 20, rawHeight = 40, left = 2, width = 16;
    std::vector<uint8_t> frame(static_cast<size_t>(rawWidth) * rawHeight);
    uint64_t marginSum = 0;
    for (int row = 0; row < rawHeight; ++row) {
        for (int col = 0; col < rawWidth; ++col) {
            const bool margin = col < left || col >= left + width;
            const uint8_t v = static_cast<uint8_t>(margin ? 10 + (row + col) % 5 : (row * 29 + col * col * 3) % 256);
            frame[static_cast<size_t>(row) * rawWidth + col] = v;
            marginSum += margin ? v : 0;
        }
    }
    RawSession session(encode262(frame, rawWidth, rawHeight));
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, rawWidth, rawHeight, width, rawHeight);
    p->left_margin = left;
    image_test::StderrCapture quiet;
    raw::kodak_262_load_raw(p);
    EXPECT_TRUE(quiet.text().empty()) << quiet.text();
    int mismatches = 0;
    for (int row = 0; row < rawHeight; ++row) {
        for (int col = 0; col < width; ++col) {
            mismatches += session.sample(row, col) != frame[static_cast<size_t>(row) * rawWidth + col + left];
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(p->black_level, static_cast<unsigned>(marginSum / ((rawWidth - width) * rawHeight)));
}

// Each row is rotated within its 848 bytes by an amount that depends on the row number and on the
// row modulo 4. In row 1 the shift is 192 + 636 = 828, so the sample of column 20 is stored at
// byte 0. Six rows also use two of the multipliers a second time, with a larger row number.
TEST(RawKodak, SkewedRowsWrapWithinTheirBytes)
{
    const int width = 848, height = 6;
    const int multiplier[4] = {162, 192, 187, 92}, offset[4] = {0, 636, 424, 212};
    std::string bytes;
    for (int row = 0; row < height; ++row) {
        std::string line(848, '\0');
        const int shift = row * multiplier[row % 4] + offset[row % 4];
        for (int col = 0; col < width; ++col) {
            line[(col + shift) % 848] = static_cast<char>((row * 40 + col) & 0xFF);
        }
        bytes += line;
    }
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, height, width, height);
    raw::kodak_skewed_8bit_load_raw(p);
    EXPECT_EQ(p->white_level, 0xFFu);
    int mismatches = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            mismatches += session.sample(row, col) != static_cast<unsigned>((row * 40 + col) & 0xFF);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(RawKodak, PlainRgbTakesItsColoursAndWhiteFromTheFormat)
{
    std::string bytes;
    for (int i = 0; i < 4 * 3; ++i) {
        append16be(bytes, static_cast<unsigned>(i * 300));
    }
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, 2, 2, 2, 2, 0);
    p->byte_order = raw::kBigEndian;
    // The upper bits hold the number of colours and the low five bits the sample depth. Three
    // colours of 12 bits must yield a colour count of 3 and a white level of 4095.
    p->thumb_format = 3 << 5 | 12;
    raw::kodak_plain_rgb_load_raw(p);
    EXPECT_EQ(p->color_count, 3);
    EXPECT_EQ(p->white_level, 4095u);
    // The last colour of the last pixel is value 11 of the file, so this one check fails if any
    // stride or order is off by a value.
    EXPECT_EQ(p->pixels[3][2], 11 * 300);
}

// The samples reach both clipping limits. In row 0, column 0 the chroma is 20 and -10, giving 87,
// 97, 117. Column 3 has both chroma values at 100, so luma 250 gives a red and blue of 300, cut to
// 255, and luma 5 in row 1 gives a green of -45, raised to 0.
TEST(RawKodak, YCbCrRowPairsBecomeRgb)
{
    const int width = 4;
    // Y of row 0, Cb/Cr pairs, Y of row 1.
    const uint8_t rows[3][4] = {{100, 110, 120, 250}, {128 + 20, 128 - 10, 128 + 100, 128 + 100}, {50, 60, 70, 5}};
    std::string bytes;
    for (const auto& line : rows) {
        bytes.append(reinterpret_cast<const char*>(line), width);
    }
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, 2, width, 2, 0);
    // The flag is set beforehand so that the check after the load proves that the loader clears
    // it.
    p->apply_gamma = 1;
    raw::kodak_yrgb_load_raw(p);
    EXPECT_EQ(p->apply_gamma, 0u);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < width; ++col) {
            const int y = rows[row * 2][col];
            const int cb = rows[1][col & ~1] - 128, cr = rows[1][(col & ~1) + 1] - 128;
            const int g = y - ((cb + cr + 2) >> 2);
            const int rgb[3] = {g + cr, g, g + cb};
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(p->pixels[row * width + col][c], rgb[c] < 0 ? 0 : (rgb[c] > 255 ? 255 : rgb[c]));
            }
        }
    }
}

// The (length, value) pairs of two of the RADC trees and the codes the
// builder's rule gives them: depth-first, child 0 before child 1.
struct Pair {
    int length, value;
};
// Goes down while the next pair is longer than the current depth, and otherwise makes it a leaf.
// The index next is shared by the whole recursion, so the pairs are used up in list order. The
// lengths must fill the tree exactly, or the leaf step would read past the list. For lengths 1, 2,
// 2 the codes are 0, 10 and 11.
void treeCodes(const std::vector<Pair>& pairs, size_t& next, int depth, uint32_t prefix,
               std::vector<std::pair<int, image_test::PrefixCode>>& codes)
{
    if (next < pairs.size() && pairs[next].length > depth) {
        treeCodes(pairs, next, depth + 1, prefix << 1, codes);
        treeCodes(pairs, next, depth + 1, prefix << 1 | 1, codes);
        return;
    }
    codes.emplace_back(pairs[next].value, image_test::PrefixCode{prefix, depth});
    ++next;
}
image_test::PrefixCode codeOf(const std::vector<Pair>& pairs, int value)
{
    std::vector<std::pair<int, image_test::PrefixCode>> codes;
    size_t next = 0;
    treeCodes(pairs, next, 0, 0, codes);
    for (const auto& [v, code] : codes) {
        if (v == value) {
            return code;
        }
    }
    ADD_FAILURE() << "no code for " << value;
    return {};
}

// Every cell in the explicit-value branch: tree 1 (then tree 8) answers
// 8, and the four values of the cell are plain fields.
std::string radcExplicit(int width, int height, bool sixBit, int mul, const std::vector<std::vector<int>>& fields)
{
    const std::vector<Pair> tree1 = {{1, 0}, {2, 1}, {3, 3}, {4, 4}, {5, 2}, {6, 7}, {7, 6}, {8, 5}, {8, 8}};
    const std::vector<Pair> tree8 = {{2, 6}, {3, 1}, {3, 3}, {3, 5}, {3, 7}, {3, 8}, {4, 0}, {5, 2}, {5, 4}};
    // The first cell of a pass is looked up in tree 1 and gets the code 11111111. Each later one
    // uses tree 8, since the cell before it answered 8, and gets 110.
    const image_test::PrefixCode first = codeOf(tree1, 8), again = codeOf(tree8, 8);
    image_test::PlainMsbBitWriter bits;
    size_t field = 0;
    for (int row = 0; row < height; row += 4) {
        for (int c = 0; c < 3; ++c) {
            bits.put(static_cast<uint32_t>(mul), 6);
        }
        for (int c = 0; c < 3; ++c) {
            // Plane 0 is sent in two passes and the others in one, so a band of four rows has four
            // passes of width / 4 cells. The fields vector must hold that many entries for each
            // band, which is 32 for a 16x8 picture.
            for (int pass = 0; pass <= (c == 0); ++pass) {
                bool firstCell = true;
                for (int col = width / 2; col > 0; col -= 2) {
                    const image_test::PrefixCode code = firstCell ? first : again;
                    bits.put(code.code, code.length);
                    firstCell = false;
                    for (int v : fields[field++]) {
                        bits.put(static_cast<uint32_t>(v), sixBit ? 6 : 5);
                    }
                }
            }
        }
    }
    bits.finish();
    return bits.bytes + std::string(16, '\0');
}

TEST(RawKodak, RadcExplicitCellsComeBackScaledForBothFieldWidths)
{
    const int width = 16, height = 8, mul = 16;
    for (bool sixBit : {false, true}) {
        SCOPED_TRACE(sixBit);
        std::vector<std::vector<int>> fields;
        for (int cell = 0; cell < 2 * 4 * 4; ++cell) {
            fields.push_back({(cell * 7) % 32, (cell * 3 + 5) % 32, (cell * 11 + 1) % 32, (cell * 5 + 9) % 32});
        }
        RawSession session(radcExplicit(width, height, sixBit, mul, fields));
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, width, height, width, height);
        // The code 243 selects six-bit fields, and 0 leaves the loader with five-bit ones. The
        // field values stay below 32 so that the same cells fit both widths.
        p->kodak_bits_code = sixBit ? 243 : 0;
        raw::kodak_radc_compressed_load_raw(p);
        EXPECT_EQ(p->white_level, 0xFFFu);
        // Expected planes: the value of a field, times 16, at the position
        // the plane and pass give it.
        std::vector<int> expected(static_cast<size_t>(width) * height, -1);
        size_t field = 0;
        for (int row = 0; row < height; row += 4) {
            for (int c = 0; c < 3; ++c) {
                for (int pass = 0; pass <= (c == 0); ++pass) {
                    int lines[2][8] = {};
                    for (int col = width / 2 - 2; col >= 0; col -= 2) {
                        const std::vector<int>& f = fields[field++];
                        // Cells arrive from right to left, and within a cell the right column
                        // comes before the left, upper line first.
                        const int order[4][2] = {{0, col + 1}, {0, col}, {1, col + 1}, {1, col}};
                        for (int k = 0; k < 4; ++k) {
                            // A field is widened to the middle of its step before scaling. A 7
                            // becomes 60 with five bits and 30 with six, which times 16 gives 960
                            // and 480.
                            lines[order[k][0]][order[k][1]] = sixBit ? (f[k] << 2) + 2 : (f[k] << 3) + 4;
                        }
                    }
                    for (int y = 0; y < 2; ++y) {
                        for (int x = 0; x < width / 2; ++x) {
                            // Plane 0 fills the squares where row + column is even. Plane 1 takes
                            // odd columns of even rows, and plane 2 even columns of odd rows, so
                            // together they cover each square once.
                            const int r = c ? row + 2 * y + c - 1 : row + 2 * pass + y;
                            const int col = c ? 2 * x + 2 - c : 2 * x + y;
                            expected[static_cast<size_t>(r) * width + col] = lines[y][x] * 16;
                        }
                    }
                }
            }
        }
        int mismatches = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int v = expected[static_cast<size_t>(y) * width + x];
                // Planes 1 and 2 hold offsets around 2048, which are doubled and added to the mean
                // of the left and right neighbours, with negative results cut to 0. At the first
                // and last column the one neighbour counts twice. The neighbours belong to plane 0
                // and are read from the unchanged expected values.
                if ((x + y) & 1) {
                    const int r = x ? x - 1 : x + 1, s = x + 1 < width ? x + 1 : x - 1;
                    v = (v - 2048) * 2 + (expected[static_cast<size_t>(y) * width + r] +
                                          expected[static_cast<size_t>(y) * width + s]) / 2;
                    v = v < 0 ? 0 : v;
                }
                mismatches += session.sample(y, x) != static_cast<unsigned>(v);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(RawKodak, RadcRunsOfPredictionsKeepAFlatPicture)
{
    // Every pass is one run of four cells: tree 1 answers 0, tree 9 the
    // repeat count 4 (value 3), and each odd repeat a step of 0 (tree 10).
    // With scale 16 the work rows stay at 2048 and so does every sample.
    const std::vector<Pair> tree1 = {{1, 0}, {2, 1}, {3, 3}, {4, 4}, {5, 2}, {6, 7}, {7, 6}, {8, 5}, {8, 8}};
    const std::vector<Pair> tree9 = {{2, 0}, {2, 1}, {3, 2}, {3, 3}, {4, 4}, {4, 5}, {5, 6}, {5, 7}, {4, 8}};
    const std::vector<Pair> tree10 = {{1, 0}, {2, 2}, {2, -2}};
    const int width = 16, height = 8;
    image_test::PlainMsbBitWriter bits;
    for (int row = 0; row < height; row += 4) {
        for (int c = 0; c < 3; ++c) {
            bits.put(16, 6);
        }
        for (int pass = 0; pass < 4; ++pass) {
            // The codes are 0 for the run, 101 for the count and 0 for a step, so a pass takes 6
            // bits. Repeats 1 and 3 are the odd ones among four, which is why two steps follow.
            const image_test::PrefixCode run = codeOf(tree1, 0), count = codeOf(tree9, 3), step = codeOf(tree10, 0);
            bits.put(run.code, run.length);
            bits.put(count.code, count.length);
            bits.put(step.code, step.length);
            bits.put(step.code, step.length);
        }
    }
    bits.finish();
    RawSession session(bits.bytes + std::string(16, '\xFF'));
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, width, height, width, height);
    image_test::StderrCapture quiet;
    raw::kodak_radc_compressed_load_raw(p);
    EXPECT_TRUE(quiet.text().empty()) << quiet.text();
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            mismatches += session.sample(y, x) != 2048u;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(RawKodak, QuickTakeExtremeCodesSaturateThroughTheOutputTable)
{
    // A stream of equal bits repeats one extreme code, so the work values drift to their lower or
    // upper limit and stay there. The output table then has to turn these limits into 0 and 1023.
    for (char fill : {'\0', '\xFF'}) {
        RawSession session(std::string(64 * 48, fill));
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, 64, 48, 64, 48);
        raw::quicktake_load_raw(p);
        EXPECT_EQ(p->white_level, 0x3FFu);
        // Past the first rows and columns every work byte is at its limit.
        for (int row = 8; row < 48; ++row) {
            for (int col = 8; col < 64; ++col) {
                ASSERT_EQ(session.sample(row, col), fill ? 1023u : 0u) << row << "," << col;
            }
        }
    }
}

// A refused picture has to leave a message on stderr and its pixels at zero, so a caller gets no
// half-decoded image.
TEST(RawKodak, QuickTakeRefusesAPictureLargerThanItsWorkArea)
{
    RawSession session(std::string(16, '\0'));
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, 700, 2, 700, 2);
    image_test::StderrCapture capture;
    raw::quicktake_load_raw(p);
    EXPECT_FALSE(capture.text().empty());
    EXPECT_EQ(session.sample(1, 1), 0u);
}

}  // namespace

namespace {

// Three rows of 40 samples, coded as the Bayer loader expects them. The RGB and YCbCr layouts use
// the same bytes with other row sizes, which is fine where the picture itself is not checked.
std::string bayerSeed()
{
    std::string bytes;
    for (int row = 0; row < 3; ++row) {
        std::vector<int> diffs;
        int predictor[2] = {0, 0};
        for (int i = 0; i < 40; ++i) {
            diffs.push_back(sampleOf(row, i) - predictor[i & 1]);
            predictor[i & 1] = sampleOf(row, i);
        }
        bytes += codedBlock(diffs);
    }
    return bytes;
}

std::vector<uint8_t> chessFrame()
{
    std::vector<uint8_t> frame(20 * 40);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint8_t>((i * 29) % 256);
    }
    return frame;
}

// One entry for each of the 32 cells of a 16x8 picture, kept below 32 to fit five-bit fields.
std::vector<std::vector<int>> radcFields()
{
    std::vector<std::vector<int>> fields;
    for (int cell = 0; cell < 2 * 4 * 4; ++cell) {
        fields.push_back({cell % 32, (cell * 3) % 32, (cell * 5) % 32, (cell * 7) % 32});
    }
    return fields;
}

// Each Kodak loader with the geometry of its round-trip test above.
struct KodakLayout {
    const char* name;
    std::string seed;
    int width, height;
    // Zero is used for the loaders that store full-colour pixels, the other value for those that
    // store one sample per pixel.
    unsigned pattern;
    void (*load)(raw::raw_context*);
};

std::vector<KodakLayout> kodakLayouts()
{
    std::string skewed(848 * 4, '\0');
    for (size_t i = 0; i < skewed.size(); ++i) {
        skewed[i] = static_cast<char>(i * 7);
    }
    // Sizes and seeds belong together: the skewed rows need 848 bytes each, and the Y/Cb/Cr
    // picture needs three lines of 12 bytes for each of its two row pairs.
    return {
        {"65000 Bayer", bayerSeed(), 40, 3, 0x94949494u, raw::kodak_65000_bayer_load_raw},
        {"65000 RGB", bayerSeed(), 12, 3, 0, raw::kodak_65000_rgb_load_raw},
        {"65000 YCbCr", bayerSeed(), 8, 4, 0, raw::kodak_ycc_load_raw},
        {"chessboard", encode262(chessFrame(), 20, 40), 20, 40, 0x94949494u, raw::kodak_262_load_raw},
        {"RADC", radcExplicit(16, 8, false, 16, radcFields()), 16, 8, 0x94949494u,
         raw::kodak_radc_compressed_load_raw},
        {"skewed rows", skewed, 848, 4, 0x94949494u, raw::kodak_skewed_8bit_load_raw},
        {"Y/Cb/Cr rows", std::string(12 * 3 * 2, '\x50'), 12, 4, 0, raw::kodak_yrgb_load_raw},
        {"QuickTake", std::string(64 * 48 / 2, '\x5A'), 64, 48, 0x94949494u, raw::quicktake_load_raw},
    };
}

// Runs each layout on four damaged versions of its seed. The geometry stays right, so just the
// file contents are at odds with what the loader expects.
TEST(RawKodak, BrokenFilesEndWithAPictureOrAnError)
{
    for (const KodakLayout& layout : kodakLayouts()) {
        SCOPED_TRACE(layout.name);
        const int width = layout.width, height = layout.height;
        const unsigned pattern = layout.pattern;
        auto prepare = [=](raw::raw_context* p) {
            image_test::prepareGeometry(p, width, height, width, height, pattern);
            p->byte_order = raw::kBigEndian;
            p->thumb_format = 3 << 5 | 12;
        };
        std::string lyingLengths = layout.seed;
        for (size_t i = 0; i < 16 && i < lyingLengths.size(); ++i) {
            // Twelve is the largest length that does not switch a block to plain values, so the
            // 65000 readers stay in the coded path and ask for the most bits. In the other layouts
            // the same bytes simply spoil the start of the data.
            lyingLengths[i] = static_cast<char>(0xCC);  // twelve-bit lengths everywhere
        }
        std::string farStrips = layout.seed;
        // Written in little-endian order, the value becomes the bytes 7F FF FF 00, which a
        // big-endian reader takes as 0x7FFFFF00, far past the end of the file.
        image_test::put32le(farStrips, 0, 0x00FFFF7F);
        image_test::expectBrokenLoadsEnd(
            {
                {"cut in half", layout.seed.substr(0, layout.seed.size() / 2), true, {}},
                {"nothing at all", "", true, {}},
                {"lengths that lie", lyingLengths, false, {}},
                {"offsets beyond the file", farStrips, false, {}},
            },
            prepare, layout.load);
    }
}

TEST(RawKodak, ChessboardStripsBeyondTheFileAreReported)
{
    std::string bytes = encode262(chessFrame(), 20, 40);
    // Byte 4 is the table entry of the second strip, so the first strip still decodes and the
    // error has to be noticed while moving on to the next.
    image_test::put32le(bytes, 4, 0x00FFFF7F);
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, 20, 40, 20, 40);
    image_test::StderrCapture capture;
    raw::kodak_262_load_raw(p);
    EXPECT_FALSE(capture.text().empty());
}

TEST(RawKodak, SeededMutationsOfEachLayoutEnd)
{
    // The starting seed is fixed and goes up by one per layout, so each layout has its own
    // mutations and a failure can be repeated. Adding a layout in the middle of the list shifts
    // the seeds of those after it.
    uint32_t seed = 0xC0DA;
    for (const KodakLayout& layout : kodakLayouts()) {
        SCOPED_TRACE(layout.name);
        const int width = layout.width, height = layout.height;
        const unsigned pattern = layout.pattern;
        const auto load = layout.load;
        image_test::expectMutationsEnd({layout.seed}, 150, seed++, [=](raw::raw_context* p) {
            image_test::prepareGeometry(p, width, height, width, height, pattern);
            p->byte_order = raw::kBigEndian;
            load(p);
        });
    }
}

}  // namespace
