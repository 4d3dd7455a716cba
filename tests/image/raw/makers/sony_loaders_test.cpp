/*
 * Tests a word descrambler, the TIFF parsing that depends on it, and three raw loaders by writing
 * each format with a small encoder and decoding the result. KeyStream is a second implementation
 * of the cipher; it scrambles both the private TIFF block and the files for sony_load_raw. The
 * encoders for the two ARW layouts mirror the order and bit packing their loaders expect, and the
 * block encoder also returns the values its lossy blocks rebuild. Tests set geometry and sample
 * format on the context before calling a loader, since these files carry neither. The last tests
 * reuse the encoders to make damaged and mutated input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/raw/loaders/makers/sony_loaders.h"
#include "image/raw/parse/tiff_parser.h"
#include "raw/support/maker_bit_writer.h"
#include "raw/support/maker_runs.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::MsbBitWriter;
using image_test::RawSession;

// The key stream as the layout describes it, kept as values and applied to
// big-endian bytes: written apart from the decoder's in-memory form.
class KeyStream {
public:
    // Fills 127 of the 128 words from the key. The last one may stay zero: apply starts at index
    // 127 and writes that word before any step reads it.
    explicit KeyStream(uint32_t key)
    {
        for (int i = 0; i < 4; ++i) {
            key = key * 48828125u + 1;
            pad_[i] = key;
        }
        // Word 3 gets its extra mixing here, before the loop, because words 4 and up are derived
        // from it.
        pad_[3] = pad_[3] << 1 | (pad_[0] ^ pad_[2]) >> 31;
        for (int i = 4; i < 127; ++i) {
            pad_[i] = (pad_[i - 4] ^ pad_[i - 2]) << 1 | (pad_[i - 3] ^ pad_[i - 1]) >> 31;
        }
    }
    // XORs whole 32-bit words from byte offset at. p_ lives on between calls, so applying 100
    // words and then 200 gives the same result as 300 in one go.
    void apply(std::string& bytes, size_t at, size_t words)
    {
        for (size_t i = 0; i < words; ++i, ++p_) {
            // The pad is a ring of 128 words. The first step has p_ = 127, combines words 0 and 64
            // and stores the result in word 127; the next combines 1 and 65 and stores into word
            // 0. After a full turn the keys come from generated words, so the write-back can't be
            // left out.
            const uint32_t w = pad_[(p_ + 1) & 127] ^ pad_[(p_ + 65) & 127];
            pad_[p_ & 127] = w;
            for (int b = 0; b < 4; ++b) {
                // The top byte of the key word goes to the first byte, which makes the result
                // independent of the host's byte order.
                bytes[at + 4 * i + b] = static_cast<char>(bytes[at + 4 * i + b] ^ (w >> (24 - 8 * b)));
            }
        }
    }

private:
    uint32_t pad_[128] = {};
    uint32_t p_ = 127;
};

TEST(SonyDescramble, AgreesWithTheKeyStreamOnBigEndianBytes)
{
    std::string plain;
    // 300 words is more than twice the ring size, so the test also covers words produced after the
    // pad has been overwritten.
    for (int i = 0; i < 4 * 300; ++i) {
        plain += static_cast<char>(i * 13 + 5);
    }
    std::string expected = plain;
    KeyStream stream(0x1234ABCDu);
    stream.apply(expected, 0, 100);
    stream.apply(expected, 400, 200);
    std::vector<uint32_t> words(300);
    memcpy(words.data(), plain.data(), plain.size());
    // The first call passes 1 with the key to start the stream. The second passes 0 and must carry
    // on from word 100, as the stream's second apply does at byte 400.
    raw::sony_descrambler d{};
    raw::sony_descramble(&d, words.data(), 100, 1, 0x1234ABCDu);
    raw::sony_descramble(&d, words.data() + 100, 200, 0, 0);
    // The buffers are compared as bytes, since the descrambler works on words in memory while the
    // expected data was made byte by byte.
    EXPECT_EQ(memcmp(words.data(), expected.data(), expected.size()), 0);
    // XOR with the same stream twice gives the data back.
    raw::sony_descramble(&d, words.data(), 300, 1, 0x1234ABCDu);
    EXPECT_EQ(memcmp(words.data(), plain.data(), plain.size()), 0);
}

void add16le(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void add32le(std::string& out, uint32_t v)
{
    add16le(out, v & 0xFFFF);
    add16le(out, v >> 16);
}
// An entry takes 12 bytes: tag, type, count, then the value or offset at byte 8. The tests that
// patch entries rely on that position.
void addEntry(std::string& out, unsigned tag, unsigned type, uint32_t count, uint32_t value)
{
    add16le(out, tag);
    add16le(out, type);
    add32le(out, count);
    add32le(out, value);
}

// A little-endian TIFF whose directory points at a scrambled private block:
// one directory holding four white-balance values at a file offset.
std::string tiffWithPrivateBlock(uint32_t key, bool scramble)
{
    // The block needs 2 + 12 + 4 bytes of directory and 8 of values, 26 in total; 28 rounds it up
    // to seven whole words for the cipher.
    const uint32_t blockOffset = 64, blockLength = 28;
    // The length is passed explicitly because the header contains zero bytes, at which a plain C
    // string would end.
    std::string file("II*\0\x08\0\0\0", 8);
    add16le(file, 3);
    addEntry(file, 29184, 4, 1, blockOffset);
    addEntry(file, 29185, 4, 1, blockLength);
    addEntry(file, 29217, 4, 1, key);
    add32le(file, 0);
    // The directory ends at 8 + 2 + 3 * 12 + 4 = 50, so the padding puts the block exactly where
    // its entry says it starts.
    file.resize(blockOffset, '\0');
    std::string block;
    add16le(block, 1);
    // Four 16-bit values don't fit the entry's four value bytes, so it holds an offset. That
    // offset counts from the start of the file, not of the block: 64 + 18 = 82.
    addEntry(block, 29459, 3, 4, blockOffset + 18);
    add32le(block, 0);
    for (unsigned v : {400u, 256u, 300u, 200u}) {
        add16le(block, v);
    }
    block.resize(blockLength, '\0');
    if (scramble) {
        KeyStream(key).apply(block, 0, blockLength / 4);
    }
    return file + block;
}

TEST(SonyDescramble, PrivateBlockIsReadAsADirectoryOnceDescrambled)
{
    for (bool scramble : {true, false}) {
        RawSession session(tiffWithPrivateBlock(0x2468ACE1u, scramble));
        raw::raw_context* p = session.context();
        raw::parse_tiff_file(p, 0);
        if (scramble) {
            // The file order is 400, 256, 300, 200, and the third and fourth values land in
            // indexes 3 and 2.
            EXPECT_FLOAT_EQ(p->camera_multipliers[0], 400);
            EXPECT_FLOAT_EQ(p->camera_multipliers[1], 256);
            EXPECT_FLOAT_EQ(p->camera_multipliers[3], 300);
            EXPECT_FLOAT_EQ(p->camera_multipliers[2], 200);
        } else {
            // Read without scrambling, the block is noise to the parser.
            EXPECT_NE(p->camera_multipliers[0], 400);
        }
    }
}

TEST(SonyDescramble, PrivateBlocksThatLieEndCleanly)
{
    const std::string good = tiffWithPrivateBlock(7, true);
    // Each row overwrites one four-byte value in a good file. Entries start at byte 10 and are 12
    // long, so the offsets are 18 for the block's position, 30 for its length and 42 for its key.
    struct Row {
        const char* name;
        size_t field;  // value offset of the entry to change
        uint32_t value;
    };
    const Row rows[] = {
        {"block beyond the file", 8 + 2 + 8, 0x7FFFFFF0u},
        {"block longer than the file", 8 + 2 + 12 + 8, 0xFFFFFFF0u},
        {"block of three bytes", 8 + 2 + 12 + 8, 3},
        {"block that starts in the header", 8 + 2 + 8, 0},
        {"another key", 8 + 2 + 24 + 8, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = good;
        memcpy(&bytes[row.field], &row.value, 4);
        RawSession session(bytes);
        raw::raw_context* p = session.context();
        // Saved before the parse, so the checks below can tell whether the context was left on
        // another stream.
        const raw::raw_stream_ops* ops = p->stream_ops;
        void* stream = p->stream;
        raw::parse_tiff_file(p, 0);
        // The parse ends back on the file's own stream.
        EXPECT_EQ(p->stream_ops, ops);
        EXPECT_EQ(p->stream, stream);
        EXPECT_NE(p->camera_multipliers[0], 400);
    }
}

// A row is 12 masked columns, 20 picture columns and 2 spare ones. rawWidth has to be even,
// because one 32-bit key word covers two 16-bit samples.
struct SrfSpec {
    int rawWidth = 34, width = 20, height = 6, left = 12;
    uint32_t fileKey = 0x0BADF00Du;
    std::vector<uint16_t> samples;  // rawWidth x height
};

// Lies beyond both the header at 164600 and the key table, whose last key byte is at 200911, so
// the rows overwrite neither.
constexpr int32_t kSrfData = 201000;

// Builds the two-level scheme: the file key, stored in the clear, scrambles a 40-byte header, and
// four bytes of that header form the key that scrambles the rows.
std::string encodeSrf(const SrfSpec& spec)
{
    std::string file(kSrfData, '\0');
    // Key table: byte b = 3, the key 3 x 4 bytes on.
    file[200896] = 3;
    // The file key is stored with its high byte first, at 200908 to 200911.
    for (int b = 0; b < 4; ++b) {
        file[200896 + 12 + b] = static_cast<char>(spec.fileKey >> (24 - 8 * b));
    }
    std::string head(40, '\0');
    for (int i = 0; i < 40; ++i) {
        head[static_cast<size_t>(i)] = static_cast<char>(i * 29 + 11);
    }
    // Bytes 22 to 25 are read with the low byte first: 0x89, 0xA6, 0xC3, 0xE0 give 0xE0C3A689.
    // They must be taken before the header is scrambled in place. The cast to uint32_t keeps the
    // top byte's shift by 24 out of the sign bit of an int.
    const uint32_t rowKey = static_cast<uint32_t>(static_cast<uint8_t>(head[25])) << 24 |
                            static_cast<uint8_t>(head[24]) << 16 | static_cast<uint8_t>(head[23]) << 8 |
                            static_cast<uint8_t>(head[22]);
    KeyStream headStream(spec.fileKey);
    headStream.apply(head, 0, 10);
    file.replace(164600, 40, head);
    std::string rows;
    for (uint16_t v : spec.samples) {
        // Samples go out high byte first, the order in which KeyStream applies its words.
        rows += static_cast<char>(v >> 8);
        rows += static_cast<char>(v & 0xFF);
    }
    // One stream serves all rows and isn't restarted: row 1 continues with key word 17 after the
    // 17 words of row 0.
    KeyStream rowStream(rowKey);
    for (int row = 0; row < spec.height; ++row) {
        rowStream.apply(rows, static_cast<size_t>(row) * spec.rawWidth * 2, static_cast<size_t>(spec.rawWidth) / 2);
    }
    return file + rows;
}

// The file has no directory to describe it, so size, margin and data position must be set before
// sony_load_raw runs.
void srfGeometry(raw::raw_context* p, const SrfSpec& spec)
{
    image_test::prepareMakerContext(p, spec.rawWidth, spec.height, spec.width, spec.height);
    p->left_margin = static_cast<uint16_t>(spec.left);
    p->raw_data_start = kSrfData;
}

// Masked columns alternate between 500 and 510. The samples from column 12 on all differ, since
// 311 and 97 have no common factor and there are fewer than 97 rows, so a shifted row or column
// shows up as a mismatch. The largest is 2000 + 1555 + 3201 = 6756, well within 14 bits.
SrfSpec srfScene()
{
    SrfSpec spec;
    for (int row = 0; row < spec.height; ++row) {
        for (int col = 0; col < spec.rawWidth; ++col) {
            spec.samples.push_back(static_cast<uint16_t>(col < spec.left ? 500 + (col & 1) * 10
                                                                          : 2000 + row * 311 + col * 97));
        }
    }
    return spec;
}

TEST(SonyScrambled, RoundTripsAndTakesBlackFromTheMaskedColumns)
{
    const SrfSpec spec = srfScene();
    RawSession session(encodeSrf(spec));
    raw::raw_context* p = session.context();
    srfGeometry(p, spec);
    image_test::StderrCapture capture;
    raw::sony_load_raw(p);
    EXPECT_EQ(capture.text(), "");
    int wrong = 0;
    for (int row = 0; row < spec.height; ++row) {
        for (int col = 0; col < spec.width; ++col) {
            // The loader's column 0 is file column 12, so the margin has to be added back.
            wrong
                += session.sample(row, col) != spec.samples[static_cast<size_t>(row) * spec.rawWidth + col + spec.left];
        }
    }
    EXPECT_EQ(wrong, 0);
    // Columns 9, 10, 11: 510, 500, 510.
    EXPECT_EQ(p->black_level, (510u + 500 + 510) / 3);
    EXPECT_EQ(p->white_level, 0x3FF0u);
}

TEST(SonyScrambled, SamplesOfFourteenBitsOrMoreAreReported)
{
    for (uint16_t top : {uint16_t{16383}, uint16_t{16384}}) {
        SrfSpec spec = srfScene();
        // Index 12 is the first picture sample of row 0, read back as sample (0, 0). 16383 is the
        // largest 14-bit value; 16384 must be reported yet still be stored.
        spec.samples[static_cast<size_t>(spec.left)] = top;
        RawSession session(encodeSrf(spec));
        srfGeometry(session.context(), spec);
        image_test::StderrCapture capture;
        raw::sony_load_raw(session.context());
        EXPECT_EQ(!capture.text().empty(), top == 16384);
        EXPECT_EQ(session.sample(0, 0), top);
    }
}

// The first ARW layout: columns right to left, even rows then odd rows.
std::string encodeArw1(int rawWidth, int rawHeight, const std::vector<int>& samples)
{
    // The running sum is never reset, neither at a new column nor at the switch to odd rows, so a
    // difference is taken against the sample written just before it.
    MsbBitWriter bits;
    int sum = 0;
    for (int col = rawWidth - 1; col >= 0; --col) {
        // With rawHeight 18 the rows run 0, 2, ..., 16; reaching 18 jumps to 1, and the loop then
        // ends after 17. The jump needs an even rawHeight.
        for (int row = 0; row < rawHeight + 1; row += 2) {
            if (row == rawHeight) {
                row = 1;
            }
            const int diff = samples[static_cast<size_t>(row) * rawWidth + col] - sum;
            const int len = image_test::differenceLength(diff);
            // The first two bits hold 4 minus the length, so 11 is 1 and 10 is 2. Lengths 0 and 3
            // share 01 and need a third bit.
            switch (len) {
            case 0:
                bits.put(3, 3);  // 01, then 1
                break;
            case 1:
                bits.put(3, 2);
                break;
            case 2:
                bits.put(2, 2);
                break;
            case 3:
                bits.put(2, 3);  // 01, then 0
                break;
            default:
                bits.put(0, 2);
                // After 00 come as many zeros as the length exceeds 4, then a closing 1: length 6
                // is written 00 001. Length 17 is the maximum, so its 13 zeros need no closing
                // bit.
                bits.put(len < 17 ? 1 : 0, len - 4 + (len < 17 ? 1 : 0));
                break;
            }
            if (len) {
                bits.put(image_test::differenceBits(diff, len), len);
            }
            sum += diff;
        }
    }
    return bits.finish();
}

TEST(SonyArw1, RoundTripsColumnsRightToLeftEvenRowsFirst)
{
    // The eight extra raw rows lie below the picture. They must be encoded, because they take part
    // in the running sum, but are not compared.
    const int rawWidth = 20, height = 10, rawHeight = height + 8;
    std::vector<int> samples;
    for (int row = 0; row < rawHeight; ++row) {
        for (int col = 0; col < rawWidth; ++col) {
            // The 1500 for odd rows makes a large step where the order switches from even to odd
            // rows, and column 3 stands out by 2500, so long difference codes occur too. The
            // remainder keeps samples within 12 bits.
            samples.push_back((row * 211 + col * 57 + (row & 1) * 1500 + (col == 3 ? 2500 : 0)) % 4096);
        }
    }
    const std::string file = std::string(16, '\0') + encodeArw1(rawWidth, rawHeight, samples);
    RawSession session(file);
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, rawWidth, rawHeight, rawWidth, height);
    // The loader decodes from the stream's current position, so the 16 filler bytes have to be
    // skipped first.
    raw::raw_seek(p, 16, 0);
    image_test::StderrCapture capture;
    raw::sony_arw1_load_raw(p);
    EXPECT_EQ(capture.text(), "");
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < rawWidth; ++col) {
            wrong += static_cast<int>(session.sample(row, col)) != samples[static_cast<size_t>(row) * rawWidth + col];
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct Arw2File {
    std::string bytes;
    std::vector<int> decoded;  // 11-bit values the blocks rebuild, per position
};

// The later ARW layout, 8 bits per sample: blocks of 16 same-colour samples
// (columns col, col + 2, ..., col + 30), little-endian.
Arw2File encodeArw2(int rawWidth, int width, int height, const std::vector<int>& samples)
{
    Arw2File file;
    file.decoded.assign(samples.size(), 0);
    for (int row = 0; row < height; ++row) {
        std::string line(static_cast<size_t>(rawWidth), '\0');
        size_t dp = 0;
        // A block reaches up to col + 30, which must stay below width. Two 16-byte blocks cover 32
        // columns, which is why a line is rawWidth bytes long.
        for (int col = 0; col < width - 30; dp += 16) {
            int v[16];
            int imax = 0, imin = 0;
            for (int i = 0; i < 16; ++i) {
                v[i] = samples[static_cast<size_t>(row) * rawWidth + col + 2 * i];
                imax = v[i] > v[imax] ? i : imax;
                imin = v[i] < v[imin] ? i : imin;
            }
            // Both indexes agree only in a flat block. They must differ, because the layout has
            // room for 14 seven-bit fields: 30 + 14 * 7 = 128 bits. A shared index would need a
            // fifteenth.
            if (imin == imax) {
                imin = imax == 0 ? 1 : 0;
            }
            const int max = v[imax], min = v[imin];
            // Finds the smallest shift at which the block's range fits seven bits. A range of 300
            // is at least 128 and 256 but below 512, so the shift is 2 and values are kept in
            // steps of 4.
            int shift = 0;
            while (shift < 4 && (0x80 << shift) <= max - min) {
                ++shift;
            }
            uint8_t block[17] = {};
            // Maximum in bits 0 to 10, minimum in 11 to 21, then two four-bit indexes, which end
            // at bit 29. The fields therefore start at bit 30.
            const uint32_t head = static_cast<uint32_t>(max) | static_cast<uint32_t>(min) << 11 |
                                  static_cast<uint32_t>(imax) << 22 | static_cast<uint32_t>(imin) << 26;
            for (int b = 0; b < 4; ++b) {
                block[b] = static_cast<uint8_t>(head >> (8 * b));
            }
            for (int i = 0, bit = 30; i < 16; ++i) {
                int rebuilt = i == imax ? max : min;
                if (i != imax && i != imin) {
                    // With minimum 300 and shift 2, a sample of 453 becomes 153 >> 2 = 38 and is
                    // rebuilt as 38 * 4 + 300 = 452. The rebuilt value is recorded because the
                    // loader can't return the lost low bits.
                    int field = (v[i] - min) >> shift;
                    field = field > 0x7F ? 0x7F : field;
                    for (int k = 0; k < 7; ++k) {
                        if ((field >> k) & 1) {
                            block[(bit + k) >> 3] = static_cast<uint8_t>(block[(bit + k) >> 3] | 1 << ((bit + k) & 7));
                        }
                    }
                    bit += 7;
                    rebuilt = (field << shift) + min;
                    rebuilt = rebuilt > 0x7FF ? 0x7FF : rebuilt;
                }
                file.decoded[static_cast<size_t>(row) * rawWidth + col + 2 * i] = rebuilt;
            }
            line.replace(dp, 16, reinterpret_cast<const char*>(block), 16);
            // Steps through 0, 1, 32, 33, 64: the even columns of a group of 32, then its odd
            // ones, then the next group.
            col += (col & 1) ? 31 : 1;
        }
        file.bytes += line;
    }
    file.bytes += std::string(16, '\0');
    return file;
}

TEST(SonyArw2, EightBitBlocksRoundTripThroughTheCurve)
{
    const int rawWidth = 96, width = 96, height = 6;
    std::vector<int> samples;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < rawWidth; ++col) {
            // Narrow blocks (shift 0) on the left, a wide one (shift 4) further on.
            const int spread = col < 32 ? (col * 3) % 100 : (col < 64 ? (col * 53) % 1500 : (col * 11) % 400);
            samples.push_back(300 + row * 20 + spread);
        }
    }
    const Arw2File file = encodeArw2(rawWidth, width, height, samples);
    RawSession session(file.bytes);
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, rawWidth, height, width, height);
    p->byte_order = 0x4949;
    p->bits_per_sample = 8;
    for (int i = 0; i < 0x4001; ++i) {
        // A curve that isn't the identity, so leaving out the lookup would be noticed. A block
        // value of 400 reads entry 800, which is 900, and halving gives 450.
        p->tone_curve[i] = static_cast<uint16_t>(i + (i >> 3));
    }
    raw::sony_arw2_load_raw(p);
    int wrong = 0, exactNarrow = 0, coarseWide = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const size_t at = static_cast<size_t>(row) * rawWidth + col;
            wrong += session.sample(row, col) != static_cast<unsigned>(p->tone_curve[file.decoded[at] << 1] >> 1);
            // These two counts examine the encoder's output, not the loader's. They make sure the
            // test data holds both exact blocks and ones that lose low bits; otherwise the
            // comparison above would cover less than intended.
            exactNarrow += col < 32 && file.decoded[at] == samples[at];
            coarseWide += col >= 32 && col < 64 && file.decoded[at] != samples[at];
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(exactNarrow, 32 * height);
    EXPECT_GT(coarseWide, 0);
}

TEST(SonyArw2, FillsEvenColumnsThenOddOnesAndNothingAtWidthThirty)
{
    for (int width : {30, 32}) {
        std::vector<int> samples;
        for (int col = 0; col < 32; ++col) {
            samples.push_back(100 + col);
        }
        const Arw2File file = encodeArw2(32, width, 1, samples);
        RawSession session(file.bytes);
        raw::raw_context* p = session.context();
        image_test::prepareMakerContext(p, 32, 1, width, 1);
        p->byte_order = 0x4949;
        p->bits_per_sample = 8;
        raw::sony_arw2_load_raw(p);
        // ORing the samples together leaves zero only if each of them is zero.
        unsigned stored = 0;
        for (int col = 0; col < width; ++col) {
            stored |= session.sample(0, col);
        }
        if (width == 30) {
            // At width 30 the block loop's condition is 0 < 0, so no block is processed.
            EXPECT_EQ(stored, 0u);
        } else {
            // Block 0 holds the even columns; block 1 (16 bytes on) the odd ones.
            EXPECT_EQ(session.sample(0, 0), 100u);
            EXPECT_EQ(session.sample(0, 30), 130u);
            EXPECT_EQ(session.sample(0, 1), 101u);
            EXPECT_EQ(session.sample(0, 31), 131u);
        }
    }
}

TEST(SonyArw2, TwelveBitPairsAreDoubled)
{
    // Three bytes hold two samples with the low bits first: 0x21 and the low half of 0x43 make
    // 0x321, the high half of 0x43 and 0x65 make 0x654. The lengths are given explicitly to take
    // exactly three bytes.
    const std::string row = std::string("\x21\x43\x65", 3) + std::string("\xFF\xFF\xFF", 3);
    RawSession session(row);
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, 4, 1, 4, 1);
    p->bits_per_sample = 12;
    raw::sony_arw2_load_raw(p);
    EXPECT_EQ(session.sample(0, 0), 0x321u * 2);
    EXPECT_EQ(session.sample(0, 1), 0x654u * 2);
    EXPECT_EQ(session.sample(0, 2), 0xFFFu * 2);
}

TEST(SonyFormats, BrokenFilesEndWithAPictureOrTheFatalError)
{
    const SrfSpec spec = srfScene();
    const std::string srf = encodeSrf(spec);
    // The setup functions capture by reference. That holds because spec and arwSetup live until
    // the rows have been run at the end of the test.
    const auto srfSetup = [&spec](raw::raw_context* p) { srfGeometry(p, spec); };
    const auto arwSetup = [](raw::raw_context* p) {
        image_test::prepareMakerContext(p, 64, 4, 64, 4);
        p->byte_order = 0x4949;
        p->bits_per_sample = 8;
    };
    std::vector<int> samples(64 * 4, 700);
    const std::string arw2 = encodeArw2(64, 64, 4, samples).bytes;
    const std::string arw1 = encodeArw1(16, 6, std::vector<int>(16 * 6, 900));
    // The cut at 190000 keeps the scrambled header but loses the key table; the one at kSrfData +
    // 40 ends inside the first 68-byte row. Twenty bytes of block data are one block and a
    // quarter. In the all-ones file both indexes are 15, a case encodeArw2 doesn't write: it
    // leaves 15 fields, which end at bit 135, past the 16-byte block.
    const std::vector<image_test::BrokenMakerFile> rows = {
        {"scrambled: cut before the key table", srf.substr(0, 190000), srfSetup, raw::sony_load_raw},
        {"scrambled: cut in the rows", srf.substr(0, kSrfData + 40), srfSetup, raw::sony_load_raw},
        {"scrambled: margin beyond the row", srf,
         [&spec](raw::raw_context* p) {
             srfGeometry(p, spec);
             // Has to follow srfGeometry, which sets the margin itself. A row has just 34 samples.
             p->left_margin = 3000;
         },
         raw::sony_load_raw},
        {"scrambled: odd frame width", srf,
         [&spec](raw::raw_context* p) {
             srfGeometry(p, spec);
             // 33 samples are 66 bytes, not a whole number of the cipher's four-byte words.
             p->raw_width = 33;
         },
         raw::sony_load_raw},
        {"first layout: cut short", arw1.substr(0, 10),
         [](raw::raw_context* p) { image_test::prepareMakerContext(p, 16, 6, 16, 4); }, raw::sony_arw1_load_raw},
        {"first layout: all zero bits (longest lengths)", std::string(300, '\0'),
         [](raw::raw_context* p) { image_test::prepareMakerContext(p, 16, 6, 16, 4); }, raw::sony_arw1_load_raw},
        {"first layout: odd frame height", arw1,
         [](raw::raw_context* p) { image_test::prepareMakerContext(p, 16, 5, 16, 4); }, raw::sony_arw1_load_raw},
        {"blocks: cut in the first row", arw2.substr(0, 20), arwSetup, raw::sony_arw2_load_raw},
        {"blocks: picture wider than the frame", arw2,
         [](raw::raw_context* p) {
             // The picture asks for 300 columns while a row of the frame has 40.
             image_test::prepareMakerContext(p, 40, 4, 300, 4);
             p->byte_order = 0x4949;
             p->bits_per_sample = 8;
         },
         raw::sony_arw2_load_raw},
        {"blocks: indexes and bounds all ones", std::string(2000, '\xFF'), arwSetup, raw::sony_arw2_load_raw},
        {"pairs: picture wider than the frame", arw2,
         [](raw::raw_context* p) {
             image_test::prepareMakerContext(p, 8, 4, 300, 4);
             p->bits_per_sample = 12;
         },
         raw::sony_arw2_load_raw},
        {"blocks: samples of 0xFFFFFFFF bits", arw2,
         [&arwSetup](raw::raw_context* p) {
             arwSetup(p);
             // Replaces the 8 set by arwSetup with a value that is neither of the two sample sizes
             // used elsewhere, 8 and 12.
             p->bits_per_sample = 0xFFFFFFFFu;
         },
         raw::sony_arw2_load_raw},
    };
    image_test::expectEachEndsCleanly(rows, nullptr);
}

TEST(SonyFormats, SeededMutationsNeverCrashOrHang)
{
    std::vector<int> picture;
    for (int i = 0; i < 64 * 4; ++i) {
        // Values stay between 200 and 1699, so they fit the 11 bits of the block layout; the first
        // layout reuses the first 192 of them.
        picture.push_back(200 + (i * 37) % 1500);
    }
    const SrfSpec spec = srfScene();
    struct Run {
        const char* name;
        std::string seed;
        image_test::MakerSetup setup;
        raw::raw_routine loader;
        int count;
    };
    // The scrambled seed is 201408 bytes long, against 272 for the blocks, and gets a tenth of
    // their count. Its setup refers to spec, which must outlive this table.
    const Run runs[] = {
        {"Sony blocks", encodeArw2(64, 64, 4, picture).bytes,
         [](raw::raw_context* p) {
             image_test::prepareMakerContext(p, 64, 4, 64, 4);
             p->byte_order = 0x4949;
             p->bits_per_sample = 8;
         },
         raw::sony_arw2_load_raw, 1500},
        {"Sony first layout", encodeArw1(16, 12, std::vector<int>(picture.begin(), picture.begin() + 16 * 12)),
         [](raw::raw_context* p) { image_test::prepareMakerContext(p, 16, 12, 16, 4); }, raw::sony_arw1_load_raw, 1500},
        {"Sony scrambled", encodeSrf(spec), [&spec](raw::raw_context* p) { srfGeometry(p, spec); }, raw::sony_load_raw,
         150},
    };
    for (const Run& run : runs) {
        image_test::expectMutationsEndCleanly(run.name, {run.seed}, run.setup, run.loader, run.count, 0x5019);
    }
}

}  // namespace
