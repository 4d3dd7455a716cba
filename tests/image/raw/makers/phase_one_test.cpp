/*
 * Checks the Phase One loaders and their correction step against files built in memory. One
 * encoder scrambles 16-bit pairs with two keys and a mask, another packs rows with changing code
 * lengths, and makerData wraps correction blocks behind a directory. The tests copy the resulting
 * offsets, format and margins into the context by hand before loading, so context and bytes must
 * come from the same layout; only the whole-file tests leave this to identification. Correction is
 * tested alone on small pictures, and also by placing its blocks behind the picture data of broken
 * and mutated files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/phase_one.h"
#include "image/raw/loaders/raw_store.h"
#include "raw/support/maker_encoders.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::append16le;
using image_test::append32le;
using image_test::RawSession;

// The picture sits inside the raw frame: 3 + 26 columns leave one spare on the right, and 2 + 8
// rows fill the height of 10.
constexpr int kRawWidth = 30, kRawHeight = 10, kTop = 2, kLeft = 3, kWidth = 26, kHeight = 8;

// A raw frame with smooth stretches, steps and a few large jumps, so every
// difference length of the compressed code is needed.
std::vector<uint16_t> testFrame(int width, int height, unsigned top)  // samples below top
{
    std::vector<uint16_t> frame(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            unsigned v = 600 + row * 37 + col * 11;
            // Every ninth column and one diagonal in thirteen break the ramp, and the last modulo
            // keeps these below top as well. Compressed tests pass 16000, so that four times a
            // sample still fits 16 bits.
            if (col % 9 == 4) {
                v += (row * 1237u + col * 331u) % top;
            }
            if ((row + col) % 13 == 0) {
                v = (v * 7919u) % top;
            }
            frame[static_cast<size_t>(row) * width + col] = static_cast<uint16_t>(v % top);
        }
    }
    return frame;
}

// The scrambled 16-bit layout: two keys, then rows whose sample pairs are
// mixed by the mask and the keys.
std::string scrambleFrame(const std::vector<uint16_t>& frame, uint16_t a, uint16_t b, unsigned mask)
{
    std::string out;
    append16le(out, a);
    append16le(out, b);
    out.append(4, '\0');
    // Samples are taken two at a time, so the frame must hold an even number of them. The keys and
    // four zero bytes make a header of 8, which is the data start the tests set.
    for (size_t i = 0; i < frame.size(); i += 2) {
        const unsigned first = frame[i], second = frame[i + 1];
        // x keeps the masked bits of the first sample and takes the others from the second, y the
        // reverse. Making the same exchange again restores the pair, once the keys are removed.
        const unsigned x = (first & mask) | (second & ~mask);
        const unsigned y = (second & mask) | (first & ~mask);
        append16le(out, (x ^ a) & 0xFFFF);
        append16le(out, (y ^ b) & 0xFFFF);
    }
    return out;
}

// Code lengths by table position, and the smallest that holds a difference.
constexpr int kPhaseOneLengths[10] = {8, 7, 6, 9, 11, 10, 5, 12, 14, 13};

bool fits(int diff, int length)
{
    // A length of 14 stands for a plain 16-bit sample, so anything fits. Otherwise the range is
    // lopsided: length 5 holds -15..16.
    return length == 14 || (diff >= 1 - (1 << (length - 1)) && diff <= (1 << (length - 1)));
}

// Writes a change of length as a prefix code: a single 1 keeps the current length, otherwise a run
// of zeros selects a pair in kPhaseOneLengths and the last bit its member. Length 9, at position
// 3, gives 0011.
void putLength(image_test::WordBitWriter& bits, int current, int wanted)
{
    if (wanted == current) {
        bits.put(1, 1);
        return;
    }
    int position = 0;
    // There is no end test, so wanted must be in the table; compressRow asks for 5..14, which are
    // all there.
    while (kPhaseOneLengths[position] != wanted) {
        ++position;
    }
    const int zeros = position / 2 + 1;
    bits.put(0, zeros);
    // Five zeros are the longest run and need no closing 1: length 14 is 000000 and 13 is 000001.
    if (zeros < 5) {
        bits.put(1, 1);
    }
    bits.put(static_cast<uint32_t>(position & 1), 1);
}

// One row of the compressed layout.
std::string compressRow(const uint16_t* line, int width)
{
    image_test::WordBitWriter bits;
    // Predictors and lengths restart with the row, so a row can be decoded from its offset alone.
    int predictor[2] = {0, 0};
    int length[2] = {14, 14};
    // Columns after the last full group of 8 carry no length codes and are stored as 16 bits each:
    // for a width of 30 that is column 24 onwards.
    const int plainFrom = width & ~7;
    for (int col = 0; col < width; ++col) {
        if (col >= plainFrom) {
            length[0] = length[1] = 14;
        } else if ((col & 7) == 0) {
            // A group starts with the length code of its even columns, then that of its odd ones.
            // The candidates rise, so the first that holds all four differences is the shortest;
            // if none does, 14 remains.
            for (int parity = 0; parity < 2; ++parity) {
                int best = 14;
                for (int candidate : {5, 6, 7, 8, 9, 10, 11, 12, 13}) {
                    int pred = predictor[parity];
                    bool all = true;
                    for (int c = col + parity; c < col + 8; c += 2) {
                        all = all && fits(line[c] - pred, candidate);
                        pred = line[c];
                    }
                    if (all) {
                        best = candidate;
                        break;
                    }
                }
                putLength(bits, length[parity], best);
                length[parity] = best;
            }
        }
        const int len = length[col & 1];
        if (len == 14) {
            bits.put(line[col], 16);
        } else {
            // The offset makes the coded value non-negative: at length 6 a difference of 20
            // becomes 20 - 1 + 32 = 51, and a difference of 0 becomes 31.
            bits.put(static_cast<uint32_t>(line[col] - predictor[col & 1] - 1 + (1 << (len - 1))), len);
        }
        // Needed after plain samples too, since the next group may go back to differences.
        predictor[col & 1] = line[col];
    }
    bits.finish();
    return bits.bytes;
}

// The positions are found while packing; tests copy them into the context, which tells the loader
// where the row offsets, the black values and the rows begin.
struct CompressedFile {
    std::string bytes;
    int32_t stripStart, dataStart, blackStart;
};

// Lays out a 4-byte mark, the row offsets, the black values and the rows, in that order. With 10
// rows and two black values per row, stripStart is 4, blackStart 44 and dataStart 84.
CompressedFile compressFrame(const std::vector<uint16_t>& frame, int width, int height,
                             const std::vector<int16_t>& rowBlack)
{
    std::vector<std::string> rows;
    for (int row = 0; row < height; ++row) {
        rows.push_back(compressRow(&frame[static_cast<size_t>(row) * width], width));
    }
    CompressedFile file;
    file.bytes = "PHC0";
    file.stripStart = static_cast<int32_t>(file.bytes.size());
    uint32_t offset = 0;
    for (const std::string& row : rows) {
        // Offsets count from dataStart, so the first row has 0.
        append32le(file.bytes, offset);
        offset += static_cast<uint32_t>(row.size());
    }
    file.blackStart = static_cast<int32_t>(file.bytes.size());
    for (int16_t black : rowBlack) {
        append16le(file.bytes, static_cast<uint16_t>(black));
    }
    file.dataStart = static_cast<int32_t>(file.bytes.size());
    for (const std::string& row : rows) {
        file.bytes += row;
    }
    return file;
}

TEST(RawPhaseOne, ScrambledSamplesComeBackForBothMasks)
{
    const std::vector<uint16_t> frame = testFrame(kRawWidth, kHeight + kTop, 65536);
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        const unsigned mask = format == 1 ? 0x5555 : 0x8161;
        RawSession session(scrambleFrame(frame, 0x1234, 0xBEEF, mask));
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, kRawWidth, kHeight + kTop, kWidth, kHeight);
        p->byte_order = raw::kLittleEndian;
        p->top_margin = kTop;
        p->left_margin = kLeft;
        p->raw_data_start = 8;
        p->phase_one.format = format;
        raw::phase_one_load_raw(p);
        int mismatches = 0;
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < kWidth; ++col) {
                mismatches += session.sample(row, col) != frame[(row + kTop) * kRawWidth + col + kLeft];
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(RawPhaseOne, ZeroKeysSwapTheOddBitsOfAPair)
{
    std::string bytes(8, '\0');
    // Keys of 0 leave only the bit exchange: with mask 0x5555 the stored pair FFFF, 0000 swaps its
    // odd bits and becomes 5555, AAAA.
    append16le(bytes, 0xFFFF);
    append16le(bytes, 0x0000);
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, 2, 1, 2, 1);
    p->byte_order = raw::kLittleEndian;
    p->raw_data_start = 8;
    p->phase_one.format = 1;
    raw::phase_one_load_raw(p);
    EXPECT_EQ(session.sample(0, 0), 0x5555u);
    EXPECT_EQ(session.sample(0, 1), 0xAAAAu);
}

TEST(RawPhaseOne, CompressedRowsComeBackWithTheirBlackValues)
{
    const std::vector<uint16_t> frame = testFrame(kRawWidth, kRawHeight, 16000);
    std::vector<int16_t> rowBlack;
    for (int row = 0; row < kRawHeight; ++row) {
        rowBlack.push_back(static_cast<int16_t>(row * 3 - 5));
        rowBlack.push_back(static_cast<int16_t>(7 - row));
    }
    const CompressedFile file = compressFrame(frame, kRawWidth, kRawHeight, rowBlack);
    for (int format : {3, 5}) {
        SCOPED_TRACE(format);
        RawSession session(file.bytes);
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, kRawWidth, kRawHeight, kWidth, kHeight);
        p->byte_order = raw::kLittleEndian;
        p->top_margin = kTop;
        p->left_margin = kLeft;
        p->strip_start = file.stripStart;
        p->raw_data_start = file.dataStart;
        p->phase_one.black_column_offset = file.blackStart;
        p->phase_one.black_level = 100;
        p->phase_one.split_column = 10;
        p->phase_one.format = format;
        image_test::StderrCapture quiet;
        raw::phase_one_load_raw_c(p);
        EXPECT_TRUE(quiet.text().empty()) << quiet.text();
        // 0xFFFC is the largest 14-bit sample, 16383, times four; the black level comes off it.
        EXPECT_EQ(p->white_level, 0xFFFCu - 100);
        int mismatches = 0;
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < kWidth; ++col) {
                int sample = frame[(row + kTop) * kRawWidth + col + kLeft];
                if (format == 5 && sample < 256) {
                    // Samples below 256 are squared onto the 14-bit range: 255 gives 16383.
                    sample = static_cast<int>(sample * sample / 3.969 + 0.5);
                }
                // Samples are scaled by four before the black level and the row's value apply. The
                // split is counted in picture columns, hence col without kLeft, while rows count
                // from the top of the raw frame.
                const int value = (sample << 2) - 100 + rowBlack[(row + kTop) * 2 + (col >= 10)];
                const unsigned expected = static_cast<unsigned>(value > 0 ? value : 0);
                if (session.sample(row, col) != expected && mismatches++ == 0) {
                    ADD_FAILURE() << row << "," << col << ": " << session.sample(row, col) << " for " << expected
                                  << " (sample " << sample << ")";
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(RawPhaseOne, LowSamplesOfTheFifthFormatMapThroughTheCurve)
{
    // A row of 8 samples, all 20: the curve gives 101.
    std::vector<uint16_t> frame(8, 20);
    const CompressedFile file = compressFrame(frame, 8, 1, {0, 0});
    RawSession session(file.bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, 8, 1, 8, 1);
    p->byte_order = raw::kLittleEndian;
    p->strip_start = file.stripStart;
    p->raw_data_start = file.dataStart;
    p->phase_one.format = 5;
    raw::phase_one_load_raw_c(p);
    EXPECT_EQ(p->tone_curve[20], 101u);
    EXPECT_EQ(session.sample(0, 3), 101u * 4);
}

// Correction blocks: a maker-data header, then a directory of entries
// whose data lies in `blobs` (offsets from the maker data's start).
struct Correction {
    unsigned tag;
    std::string data;
    // 0 stands for the real size of data; another value lets an entry lie about it.
    uint32_t length = 0;
};

std::string makerData(const std::vector<Correction>& entries)
{
    std::string out = "II";
    out.append(6, '\0');
    append32le(out, 0);  // directory offset, set below
    std::vector<uint32_t> at;
    for (const Correction& e : entries) {
        at.push_back(static_cast<uint32_t>(out.size()));
        out += e.data;
    }
    // The directory follows the data, so its offset is known only now. Data positions were noted
    // as the blocks were appended, the first at 12, right after the header.
    image_test::put32le(out, 8, static_cast<uint32_t>(out.size()));
    append32le(out, static_cast<uint32_t>(entries.size()));
    append32le(out, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        append32le(out, entries[i].tag);
        append32le(out, entries[i].length ? entries[i].length : static_cast<uint32_t>(entries[i].data.size()));
        append32le(out, at[i]);
    }
    return out;
}

// One 8-byte record. The column comes first here, while the marks of correctFlat and sample() take
// the row first.
std::string defect(unsigned col, unsigned row, unsigned type)
{
    std::string out;
    append16le(out, col);
    append16le(out, row);
    append16le(out, type);
    append16le(out, 0);
    return out;
}

std::string floats(const std::vector<float>& values)
{
    std::string out;
    for (float v : values) {
        uint32_t bits = 0;
        memcpy(&bits, &v, 4);
        append32le(out, bits);
    }
    return out;
}

// A black-curve block of one column block with two entries, both above
// every sample, so the multiplier is the first entry's.
std::string blackCurve(unsigned reference, float multiplier)
{
    std::string out;
    const unsigned h[9] = {0, 2, 0, 1, 0, 0, 0, 0, 0};
    for (unsigned v : h) {
        append32le(out, v);
    }
    append16le(out, reference);
    out += floats({multiplier, 99.0f});
    append16le(out, 60000);
    append16le(out, 65000);
    return out;
}

constexpr int kFlat = 1000;

// Runs the correction over a flat picture (with `marks` set to 60000) and
// answers the session for inspection.
std::unique_ptr<RawSession> correctFlat(const std::vector<Correction>& entries,
                                        const std::vector<std::pair<int, int>>& marks, int referenceLevel = 0)
{
    auto session = std::make_unique<RawSession>(makerData(entries));
    raw::raw_context* p = session->context();
    image_test::prepareGeometry(p, 16, 12, 16, 12);
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 16; ++col) {
            raw::store_sample(p, row, col, kFlat);
        }
    }
    for (const auto& [row, col] : marks) {
        raw::store_sample(p, row, col, 60000);
    }
    p->maker_data_start = 0;
    // A size of 0 turns the correction off, as a later test shows; 1 is enough to turn it on
    // although the blocks are longer.
    p->maker_data_size = 1;
    p->phase_one.reference_level = referenceLevel;
    p->phase_one.split_column = 8;
    raw::phase_one_correct(p);
    return session;
}

TEST(RawPhaseOne, DefectsOfKnownTypesAreRepairedAndOthersSkipped)
{
    // Column 40 lies outside the 16-column picture and type 77 is not a known one; neither record
    // may change a sample.
    const std::string list = defect(5, 4, 129) + defect(9, 0, 131) + defect(2, 2, 77) + defect(40, 3, 129);
    auto session = correctFlat({{0x400, list}}, {{4, 5}, {5, 9}, {6, 9}, {2, 2}});
    // The good neighbours are all 1000, so a mean that leaves out the marked samples gives exactly
    // 1000.
    EXPECT_EQ(session->sample(4, 5), static_cast<unsigned>(kFlat));
    // Both colours of the column.
    EXPECT_EQ(session->sample(5, 9), static_cast<unsigned>(kFlat));
    EXPECT_EQ(session->sample(6, 9), static_cast<unsigned>(kFlat));
    EXPECT_EQ(session->sample(2, 2), 60000u);
}

TEST(RawPhaseOne, DefectivePixelTakesTheMeanOfItsSymmetricNeighbours)
{
    auto session = std::make_unique<RawSession>(makerData({{0x400, defect(6, 5, 129) + defect(7, 5, 129)}}));
    raw::raw_context* p = session->context();
    image_test::prepareGeometry(p, 16, 12, 16, 12);
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 16; ++col) {
            // On a plane, the mean of neighbours placed symmetrically equals the value at the
            // centre, so the repaired samples must be exact: 600 + 50 = 650 and 700 + 50 = 750.
            raw::store_sample(p, row, col, static_cast<unsigned>(100 * col + 10 * row));
        }
    }
    raw::store_sample(p, 5, 6, 9);
    raw::store_sample(p, 5, 7, 9);
    p->maker_data_size = 1;
    raw::phase_one_correct(p);
    EXPECT_EQ(session->sample(5, 6), 650u);
    EXPECT_EQ(session->sample(5, 7), 750u);
}

TEST(RawPhaseOne, ClosestBlackCurveWinsAndTheFirstOnATie)
{
    struct Row {
        int level;
        int multiplier;
    };
    // The references are 500 and 520: level 515 is nearer to 520, 505 is nearer to 500, and 510 is
    // 10 away from both.
    for (const Row& row : {Row{515, 5}, Row{505, 3}, Row{510, 3}}) {
        SCOPED_TRACE(row.level);
        auto session =
            correctFlat({{0x412, blackCurve(500, 3.0f)}, {0x412, blackCurve(520, 5.0f)}}, {}, row.level);
        for (int r : {0, 7, 11}) {
            // The correction grows with the row: multiplier 3 adds 6 per row, so row 7 reads 1042.
            // Columns 0 and 15 agree because one column block spans the picture.
            EXPECT_EQ(session->sample(r, 15), static_cast<unsigned>(kFlat + 2 * row.multiplier * r));
            EXPECT_EQ(session->sample(r, 0), static_cast<unsigned>(kFlat + 2 * row.multiplier * r));
        }
    }
}

TEST(RawPhaseOne, PolynomialCurvesApplyToTheirColumns)
{
    // Only constant terms are set, so the change does not depend on the sample. In the split curve
    // the second float is the right half's constant: column 7 gains 25 and column 8 gains 25 + 7.
    const std::string cubic = floats({25.0f, 0.0f, 0.0f, 0.0f});
    std::string split;
    append32le(split, 0);
    split += floats({0.0f, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    auto session = correctFlat({{0x41A, cubic}, {0x419, split}}, {});
    EXPECT_EQ(session->sample(3, 7), static_cast<unsigned>(kFlat + 25));
    EXPECT_EQ(session->sample(3, 8), static_cast<unsigned>(kFlat + 25 + 7));
}

TEST(RawPhaseOne, FlatFieldScalesItsGridOnly)
{
    std::string field;
    for (unsigned h : {2u, 1u, 12u, 6u, 4u, 2u, 0u, 0u}) {
        append16le(field, h);
    }
    for (int i = 0; i < 3 * 3; ++i) {
        append16le(field, 16384);
    }
    auto session = correctFlat({{0x410, field}}, {});
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 16; ++col) {
            // Three nodes four columns apart from column 2, and three nodes two rows apart from
            // row 1, enclose columns 2..9 and rows 1..4. There 16384 halves 1000 to 500, and
            // outside nothing may change.
            const bool inside = row >= 1 && row < 5 && col >= 2 && col < 10;
            EXPECT_EQ(session->sample(row, col), static_cast<unsigned>(inside ? kFlat / 2 : kFlat))
                << row << "," << col;
        }
    }
}

TEST(RawPhaseOne, NoCorrectionAtHalfSizeOrWithoutMakerData)
{
    // Each variant has one reason to leave the picture alone: first no maker data, then half-size
    // output with maker data present.
    for (int variant = 0; variant < 2; ++variant) {
        RawSession session(makerData({{0x400, defect(5, 4, 129)}}));
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, 16, 12, 16, 12);
        raw::store_sample(p, 4, 5, 60000);
        p->maker_data_size = variant == 0 ? 0 : 1;
        p->half_size_output = variant;
        raw::phase_one_correct(p);
        EXPECT_EQ(session.sample(4, 5), 60000u);
    }
}

}  // namespace

namespace {

// The scrambled and compressed test files with a correction block after
// the picture data.
std::string correctionBlocks()
{
    std::string field;
    for (unsigned h : {2u, 1u, 12u, 6u, 4u, 2u, 0u, 0u}) {
        append16le(field, h);
    }
    for (int i = 0; i < 9; ++i) {
        append16le(field, 20000);
    }
    return makerData({{0x400, defect(5, 4, 129) + defect(9, 0, 131)},
                      {0x412, blackCurve(500, 1.0f)},
                      {0x41A, floats({3.0f, 0.0f, 0.0f, 0.0f})},
                      {0x410, field}});
}

// 8 header bytes and 300 samples of two bytes make 608, where the correction blocks begin in
// scrambledSeed.
constexpr int32_t kScrambledSize = 8 + kRawWidth * (kHeight + kTop) * 2;

void prepareScrambled(raw::raw_context* p)
{
    image_test::prepareGeometry(p, kRawWidth, kHeight + kTop, kWidth, kHeight);
    p->byte_order = raw::kLittleEndian;
    p->top_margin = kTop;
    p->left_margin = kLeft;
    p->raw_data_start = 8;
    p->phase_one.format = 1;
    p->maker_data_start = kScrambledSize;
    p->maker_data_size = 1;
    p->phase_one.reference_level = 510;
}

const CompressedFile& compressedSeed()
{
    // Built on the first call and then kept, because prepareCompressed asks for the offsets on
    // every call and they must match the bytes the tests load.
    static const CompressedFile file = [] {
        CompressedFile f = compressFrame(testFrame(kRawWidth, kRawHeight, 16000), kRawWidth, kRawHeight,
                                         std::vector<int16_t>(kRawHeight * 2, 3));
        return f;
    }();
    return file;
}

void prepareCompressed(raw::raw_context* p)
{
    const CompressedFile& file = compressedSeed();
    image_test::prepareGeometry(p, kRawWidth, kRawHeight, kWidth, kHeight);
    p->byte_order = raw::kLittleEndian;
    p->top_margin = kTop;
    p->left_margin = kLeft;
    p->strip_start = file.stripStart;
    p->raw_data_start = file.dataStart;
    p->phase_one.black_column_offset = file.blackStart;
    p->phase_one.format = 3;
    // Points just past the seed's own bytes, so input for this setup must have the correction
    // blocks appended right there.
    p->maker_data_start = static_cast<int32_t>(file.bytes.size());
    p->maker_data_size = 1;
}

std::string scrambledSeed()
{
    return scrambleFrame(testFrame(kRawWidth, kHeight + kTop, 65536), 0x1234, 0xBEEF, 0x5555) + correctionBlocks();
}

TEST(RawPhaseOne, BrokenFilesEndWithAPictureOrAnError)
{
    const std::string scrambled = scrambledSeed();
    const std::string compressed = compressedSeed().bytes + correctionBlocks();
    std::string lyingDirectory = scrambled;
    // The last entry takes 12 bytes, so the directory offset now points at it and its tag 0x410
    // stands where the entry count belongs: 1040 entries.
    image_test::put32le(lyingDirectory, static_cast<size_t>(kScrambledSize) + 8,
                        static_cast<uint32_t>(scrambled.size() - kScrambledSize - 12));
    image_test::put32le(lyingDirectory, lyingDirectory.size() - 4 * 3 * 4 - 8, 0xFFFFFFFFu);
    const auto farMakerData = [](raw::raw_context* p) { p->maker_data_start = 0x7FFFFF00; };
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in the samples", scrambled.substr(0, kScrambledSize / 2), true, {}},
            {"keys beyond the file", scrambled, false, [](raw::raw_context* p) { p->phase_one.key_offset = 0x7FFFFFF0; }},
            {"samples beyond the file", scrambled, true, [](raw::raw_context* p) { p->raw_data_start = 0x7FFFFF00; }},
            {"maker data beyond the file", scrambled, false, farMakerData},
            {"entry count lies", lyingDirectory, true, {}},
            {"maker data cut short", scrambled.substr(0, scrambled.size() - 30), false, {}},
        },
        prepareScrambled, raw::phase_one_load_raw);
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in the rows", compressed.substr(0, static_cast<size_t>(compressedSeed().dataStart) + 40), true, {}},
            {"row offsets beyond the file", compressed, false, [](raw::raw_context* p) { p->strip_start = 0x7FFFFF00; }},
            {"black columns beyond the file", compressed, false,
             [](raw::raw_context* p) { p->phase_one.black_column_offset = 0x7FFFFF00; }},
            {"nothing at all", "", true, {}},
        },
        prepareCompressed, raw::phase_one_load_raw_c);
}

TEST(RawPhaseOne, CorrectionBlocksThatLieEnd)
{
    auto run = [](const std::vector<Correction>& entries) {
        RawSession session(makerData(entries));
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, 16, 12, 16, 12);
        p->maker_data_size = 1;
        image_test::StderrCapture capture;
        raw::phase_one_correct(p);
        return capture.text();
    };
    std::string zeroStep;
    // Laid out like the field in the flat field test, but with node spacings of 0, from which no
    // node count can be worked out.
    for (unsigned h : {0u, 0u, 12u, 6u, 0u, 0u, 0u, 0u}) {
        append16le(zeroStep, h);
    }
    std::string hugeField;
    // A spacing of 1 over 65535 by 65535 would call for more than four billion nodes.
    for (unsigned h : {0u, 0u, 65535u, 65535u, 1u, 1u, 0u, 0u}) {
        append16le(hugeField, h);
    }
    std::string hugeCurve;
    for (unsigned v : {0u, 0x7FFFu, 0x7FFFu, 0x7FFFu, 0x7FFFu, 0u, 0u, 0u, 0u}) {
        append32le(hugeCurve, v);
    }
    append16le(hugeCurve, 0);
    EXPECT_NE(run({{0x410, zeroStep}}), "");
    EXPECT_NE(run({{0x40B, hugeField}}), "");
    EXPECT_NE(run({{0x412, hugeCurve}}), "");
    // The list claims far more than its single 8-byte record, and running out of data has to pass
    // without a message.
    EXPECT_EQ(run({{0x400, defect(1, 1, 129), 0x7FFFFFF0u}}), "");
    // A directory of more passes over the picture than a camera writes.
    EXPECT_NE(run(std::vector<Correction>(100, Correction{0x41A, floats({1.0f, 0.0f, 0.0f, 0.0f})})), "");
}

TEST(RawPhaseOne, SeededMutationsOfBothLayoutsEnd)
{
    image_test::expectMutationsEnd({scrambledSeed()}, 400, 0x9101, [](raw::raw_context* p) {
        prepareScrambled(p);
        raw::phase_one_load_raw(p);
    });
    image_test::expectMutationsEnd({compressedSeed().bytes + correctionBlocks()}, 400, 0x9102, [](raw::raw_context* p) {
        prepareCompressed(p);
        raw::phase_one_load_raw_c(p);
    });
}

TEST(RawPhaseOne, StrippedFileEndsCleanly)
{
    image_test::expectStrippedFileEnds("PhaseOne.iiq");
}

}  // namespace

namespace {

// A whole Phase One file: the "IIII" header, a directory of the sizes,
// margins, format, data offset and keys, then the scrambled samples.
// Identification keeps pictures of 22 rows or more.
constexpr int kFileRawWidth = 40, kFileRawHeight = 30, kFileTop = 2, kFileLeft = 3, kFileWidth = 34,
              kFileHeight = 26;

std::string phaseOneFile(const std::vector<uint16_t>& frame, uint16_t keyA, uint16_t keyB)
{
    const uint32_t dataAt = 16;
    // The 8 header bytes are dropped, as a whole file carries its keys in directory entry 0x112
    // instead.
    std::string data = scrambleFrame(frame, keyA, keyB, 0x5555).substr(8);
    std::string out = "IIII";
    out += std::string("\0waR", 4);
    // The header is 16 bytes: two 4-byte marks, this directory offset and a zero word. With 2400
    // bytes of samples the directory lands at 2416.
    append32le(out, dataAt + static_cast<uint32_t>(data.size()));
    append32le(out, 0);
    out += data;
    // Key A takes the low half of entry 0x112, so in little-endian order it precedes key B, just
    // as in the header of scrambleFrame.
    const std::vector<std::pair<unsigned, uint32_t>> entries = {
        {0x108, kFileRawWidth}, {0x109, kFileRawHeight}, {0x10A, kFileLeft}, {0x10B, kFileTop},
        {0x10C, kFileWidth},    {0x10D, kFileHeight},    {0x10E, 1},         {0x10F, dataAt},
        {0x112, static_cast<uint32_t>(keyB) << 16 | keyA},
    };
    append32le(out, static_cast<uint32_t>(entries.size()));
    append32le(out, 0);
    for (const auto& [tag, value] : entries) {
        append32le(out, tag);
        append32le(out, 4);
        append32le(out, 4);
        append32le(out, value);
    }
    return out;
}

TEST(RawPhaseOne, WholeFileIsIdentifiedAndLoaded)
{
    const std::vector<uint16_t> frame = testFrame(kFileRawWidth, kFileRawHeight, 65536);
    RawSession session(phaseOneFile(frame, 0x0F0F, 0x3C3C));
    // No context field is set by hand here: geometry, format, data offset and keys all have to
    // come out of the directory.
    ASSERT_TRUE(session.load()) << session.text();
    EXPECT_EQ(session.context()->raw_loader, raw::raw_loader_id::phase_one);
    int mismatches = 0;
    for (int row = 0; row < kFileHeight; ++row) {
        for (int col = 0; col < kFileWidth; ++col) {
            mismatches += session.sample(row, col) != frame[(row + kFileTop) * kFileRawWidth + col + kFileLeft];
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(RawPhaseOne, SeededMutationsOfAWholeFileThroughTheDecoder)
{
    const std::string file = phaseOneFile(testFrame(kFileRawWidth, kFileRawHeight, 65536), 0x0F0F, 0x3C3C);
    image_test::StderrCapture quiet;
    image_test::MutationTally tally;
    // The unchanged file must decode first; its tally is then replaced by that of the mutations.
    ASSERT_TRUE(image_test::decodeChecked(file, 19, tally));
    tally = image_test::runMutations({file}, 19, 600, 0x11F0);
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.size() << " faults, first: " << tally.faults.front();
    // Without this, a run in which every input was refused would pass.
    EXPECT_GT(tally.decoded, 0);
    printf("Phase One file mutations: %d inputs, %d decoded, %d refused\n", tally.inputs, tally.decoded,
           tally.refused);
}

}  // namespace
