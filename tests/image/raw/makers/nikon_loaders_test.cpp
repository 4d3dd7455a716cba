/*
 * Runs the Nikon compressed loader on files made by an encoder in this test, then on damaged ones.
 * A NefSpec gives version bytes, size, predictors, curve and wanted values; encodeNef turns it
 * into bytes and records the values a decoder must reach, which differ from the wanted ones where
 * low bits are dropped. prepareNef then passes the size, bit depth and both offsets to the
 * context, and has to run before the load. Samples are compared with the targets directly or
 * through the context's tone curve.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/raw/loaders/makers/nikon_loaders.h"
#include "raw/support/maker_bit_writer.h"
#include "raw/support/maker_runs.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::HuffmanCodes;
using image_test::MsbBitWriter;
using image_test::RawSession;

// The six code tables as the layout describes them; the encoder below is
// ours, written from the same description as the decoder, so a round trip
// shows the two agree, not that either matches a camera.
const std::vector<std::vector<uint8_t>> kTrees = {
    {0, 1, 5, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 5, 4, 3, 6, 2, 7, 1, 0, 8, 9, 11, 10, 12, 0},
    {0, 1, 5, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0x39, 0x5A, 0x38, 0x27, 0x16, 5, 4, 3, 2, 1, 0, 11, 12, 12},
    {0, 1, 4, 2, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10, 11, 12},
    {0, 1, 4, 3, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 5, 6, 4, 7, 8, 3, 9, 2, 1, 0, 10, 11, 12, 13, 14},
    {0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 8, 0x5C, 0x4B, 0x3A, 0x29, 7, 6, 5, 4, 3, 2, 1, 0, 13, 14},
    {0, 1, 4, 2, 2, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 7, 6, 8, 5, 9, 4, 10, 3, 11, 12, 2, 0, 1, 13, 14},
};

// The symbol of each coded length in a table (the first when listed twice).
std::vector<int> symbolsByLength(const std::vector<uint8_t>& table)
{
    // A table starts with 16 code counts, and its symbols follow. The low four bits of a symbol
    // are the difference length, the high four the number of low bits left out: 0x27 means length
    // 7 with 2 bits dropped. Lengths missing from the table stay -1 and must not be asked for.
    std::vector<int> byLength(16, -1);
    for (size_t i = 16; i < table.size(); ++i) {
        if (byLength[table[i] & 15] < 0) {
            byLength[table[i] & 15] = table[i];
        }
    }
    return byLength;
}

// The defaults describe a lossless 12-bit file without a curve. The targets must hold rawWidth
// times height values before encoding.
struct NefSpec {
    int first = 0x46, second = 0x30;
    int bits = 12;
    int rawWidth = 0, height = 0;
    std::vector<int> targets;  // wanted predictor values, row by row
    // Start values for the first two columns: the first pair serves the even rows, the second pair
    // the odd ones.
    uint16_t vertical[4] = {600, 620, 640, 660};
    std::vector<uint16_t> curve;  // knots (version 0x44 0x20) or the whole curve
    // First row coded with the following table, where 0 means that the table never changes.
    int split = 0;
};

// makerStart is the offset of the version bytes and dataStart that of the first coded byte. Both
// reach the loader through prepareNef.
struct NefFile {
    std::string bytes;
    int32_t makerStart = 8;
    int32_t dataStart = 0;
    std::vector<int> decoded;  // the predictor values the decoder must reach
};

// Stores the high byte first. A string that is too short is filled with zeros up to the position,
// so writing at out.size() appends.
void put16(std::string& out, size_t at, unsigned value)
{
    if (out.size() < at + 2) {
        out.resize(at + 2, '\0');
    }
    out[at] = static_cast<char>(value >> 8);
    out[at + 1] = static_cast<char>(value & 0xFF);
}

// Codes the difference with the table's symbol for its length; a symbol
// with left-out low bits gives the value the decoder will rebuild.
int putNikonDifference(MsbBitWriter& out, const HuffmanCodes& codes, const std::vector<int>& byLength, int diff)
{
    const int len = image_test::differenceLength(diff);
    const int symbol = byLength[len];
    codes.put(out, symbol);
    const int shl = symbol >> 4;
    // A difference of zero is complete with its code, and no further bits follow.
    if (len == 0) {
        return 0;
    }
    const uint32_t code = image_test::differenceBits(diff, len);
    out.put(code >> shl, len - shl);
    // Sets a one just below the kept bits, the middle of the values that share them. With symbol
    // 0x27 a difference of 100 is cut to 25 and comes back as ((25 * 2 + 1) << 2) >> 1 = 102. With
    // nothing dropped the code returns unchanged.
    int rebuilt = static_cast<int>((((code >> shl) << 1) + 1) << shl >> 1);
    if ((rebuilt & (1 << (len - 1))) == 0) {
        // A clear top bit marks a negative difference. With 2 bits dropped, -100 has the code 27,
        // is rebuilt as 26 and ends at 26 - 128 = -102. Without dropped bits the offset is one
        // smaller, so the value comes back exactly.
        rebuilt -= (1 << len) - (shl == 0 ? 1 : 0);
    }
    return rebuilt;
}

// Writes the maker data first and the coded rows after it as one continuous bit stream. Counted
// from makerStart, a header without filler has the predictors at 2, the curve count at 10 and the
// curve from 12.
NefFile encodeNef(const NefSpec& spec)
{
    NefFile file;
    std::string& out = file.bytes;
    out.assign(static_cast<size_t>(file.makerStart), '\0');
    out += static_cast<char>(spec.first);
    out += static_cast<char>(spec.second);
    // Filler between the version and the predictors. A loader that does not skip it would take
    // 0x5A5A as a predictor and get wrong samples.
    if (spec.first == 0x49 || spec.second == 0x58) {
        out.append(2110, '\x5A');
    }
    for (uint16_t v : spec.vertical) {
        put16(out, out.size(), v);
    }
    put16(out, out.size(), static_cast<unsigned>(spec.curve.size()));
    for (uint16_t v : spec.curve) {
        put16(out, out.size(), v);
    }
    if (spec.first == 0x44 && spec.second == 0x20) {
        // Has to come after the curve, which is appended at the end of the string, while this
        // write extends it. Up to 275 curve entries fit before offset 562.
        put16(out, static_cast<size_t>(file.makerStart) + 562, static_cast<unsigned>(spec.split));
    }
    out.append(16, '\0');
    file.dataStart = static_cast<int32_t>(out.size());

    // Tables 0 to 2 serve 12 bits and 3 to 5 serve 14: lossy, lossy after the split, lossless. A
    // split therefore belongs to lossy specs, as a step on from table 5 would leave the list.
    int tree = (spec.first == 0x46 ? 2 : 0) + (spec.bits == 14 ? 3 : 0);
    MsbBitWriter bits;
    int vertical[2][2] = {{spec.vertical[0], spec.vertical[1]}, {spec.vertical[2], spec.vertical[3]}};
    int horizontal[2] = {0, 0};
    for (int row = 0; row < spec.height; ++row) {
        if (spec.split && row == spec.split) {
            ++tree;
        }
        const HuffmanCodes codes(kTrees[tree].data(), kTrees[tree].size());
        const std::vector<int> byLength = symbolsByLength(kTrees[tree]);
        for (int col = 0; col < spec.rawWidth; ++col) {
            // The first two columns are predicted from the same column two rows up, later ones
            // from two columns to the left. It is a reference, so the addition below updates the
            // predictor that was chosen.
            int& predictor = col < 2 ? vertical[row & 1][col] : horizontal[col & 1];
            const int target = spec.targets[static_cast<size_t>(row) * spec.rawWidth + col];
            // The difference is taken from the rebuilt value, the same one the decoder holds, so
            // errors from dropped bits do not add up along the row.
            predictor += putNikonDifference(bits, codes, byLength, target - predictor);
            if (col < 2) {
                // The first two samples of a row also start its horizontal prediction, one per
                // column parity.
                horizontal[col] = predictor;
            }
            file.decoded.push_back(predictor);
        }
    }
    out += bits.finish();
    return file;
}

void prepareNef(RawSession& session, const NefSpec& spec, const NefFile& file)
{
    raw::raw_context* p = session.context();
    image_test::prepareMakerContext(p, spec.rawWidth, spec.height, spec.rawWidth, spec.height);
    // The TIFF mark for big-endian data, matching the byte order of put16.
    p->byte_order = 0x4D4D;
    p->bits_per_sample = static_cast<unsigned>(spec.bits);
    p->maker_data_start = file.makerStart;
    p->raw_data_start = file.dataStart;
}

// Odd columns are raised by 300, so a mix-up of the two horizontal predictors shows as wrong
// samples. The values stay between 0 and top - 1.
std::vector<int> ramp(int width, int height, int top)
{
    std::vector<int> values;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            values.push_back((row * 131 + col * 17 + (row * col) % 23 * 9 + (col & 1) * 300) % top);
        }
    }
    return values;
}

TEST(NikonHuffman, LosslessFilesRoundTripExactly)
{
    for (int bits : {12, 14}) {
        SCOPED_TRACE(bits);
        NefSpec spec;
        spec.bits = bits;
        spec.rawWidth = 40;
        spec.height = 12;
        spec.targets = ramp(spec.rawWidth, spec.height, (1 << bits) - 1);
        const NefFile file = encodeNef(spec);
        EXPECT_EQ(file.decoded, spec.targets);
        RawSession session(file.bytes);
        prepareNef(session, spec, file);
        image_test::StderrCapture capture;
        raw::nikon_huffman_load_raw(session.context());
        EXPECT_EQ(capture.text(), "");
        int wrong = 0;
        for (int row = 0; row < spec.height; ++row) {
            for (int col = 0; col < spec.rawWidth; ++col) {
                wrong += static_cast<int>(session.sample(row, col)) != spec.targets[row * spec.rawWidth + col];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(NikonHuffman, LossyFileInterpolatesItsCurveAndChangesTreeAtTheSplitRow)
{
    for (int bits : {12, 14}) {
        SCOPED_TRACE(bits);
        NefSpec spec;
        spec.first = 0x44;
        spec.second = 0x20;
        spec.bits = bits;
        spec.rawWidth = 36;
        spec.height = 10;
        spec.split = 6;
        const int max = 1 << bits;
        // The knots divide the code range into 128 steps, each 32 codes wide for 12 bits and 128
        // for 14.
        const int knots = 129;
        for (int i = 0; i < knots; ++i) {
            spec.curve.push_back(static_cast<uint16_t>(i * i / 4 + i * 3));
        }
        spec.targets = ramp(spec.rawWidth, spec.height, max - 1);
        const NefFile file = encodeNef(spec);
        RawSession session(file.bytes);
        prepareNef(session, spec, file);
        raw::raw_context* p = session.context();
        image_test::StderrCapture capture;
        raw::nikon_huffman_load_raw(p);
        // The curve between knots is the straight line through them.
        const int step = max / (knots - 1);
        // Probes the first knot, the middle of the first segment, a point in the sixth and one in
        // the last. For 12 bits, 163 gives k = 5 and f = 3, so the result is (21 * 29 + 27 * 3) /
        // 32 = 21.
        for (int i : {0, step / 2, step * 5 + 3, max - step + 1}) {
            const int k = i / step, f = i % step;
            const int expected = (spec.curve[k] * (step - f) + spec.curve[k + 1] * f) / step;
            EXPECT_EQ(p->tone_curve[i], expected) << i;
        }
        int wrong = 0, lossy = 0;
        for (int row = 0; row < spec.height; ++row) {
            for (int col = 0; col < spec.rawWidth; ++col) {
                const size_t at = static_cast<size_t>(row) * spec.rawWidth + col;
                // Repeats the steps from predictor to sample: keep 16 signed bits, limit to 0 to
                // 0x3FFF, then look up the curve. The limit matters because a rebuilt value can
                // fall below zero.
                const int16_t predictor = static_cast<int16_t>(file.decoded[at]);
                wrong += session.sample(row, col)
                    != p->tone_curve[predictor < 0 ? 0 : (predictor > 0x3FFF ? 0x3FFF : predictor)];
                lossy += file.decoded[at] != spec.targets[at];
                // The symbols of tables 0 and 3 have empty high bits, so nothing is dropped before
                // the split.
                if (row < spec.split) {
                    EXPECT_EQ(file.decoded[at], spec.targets[at]);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(lossy, 0) << "the rows after the split leave low bits out";
    }
}

// Covers both versions that bring the filler, by the first byte 0x49 and by the second byte 0x58.
// The first sample is right only if the loader finds the predictor 1234 behind the filler. The
// last sample then depends on the rows before it.
TEST(NikonHuffman, ExtendedHeaderPutsThePredictorsFurtherOn)
{
    for (const auto& version : std::vector<std::pair<int, int>>{{0x49, 0x30}, {0x46, 0x58}}) {
        NefSpec spec;
        spec.first = version.first;
        spec.second = version.second;
        spec.rawWidth = 8;
        spec.height = 4;
        spec.vertical[0] = 1234;
        spec.targets = ramp(8, 4, 4095);
        if (spec.first != 0x46) {
            for (int i = 0; i < 4096; i += 64) {
                spec.curve.push_back(static_cast<uint16_t>(i));
            }
        }
        const NefFile file = encodeNef(spec);
        RawSession session(file.bytes);
        prepareNef(session, spec, file);
        image_test::StderrCapture quiet;
        raw::nikon_huffman_load_raw(session.context());
        const raw::raw_context* p = session.context();
        EXPECT_EQ(session.sample(0, 0), p->tone_curve[spec.targets[0]]) << version.first;
        EXPECT_EQ(session.sample(3, 7), p->tone_curve[spec.targets[31]]) << version.first;
    }
}

// Codes 0 to 7 stay valid, so 7 loads quietly and 8 is reported. The reported code is still looked
// up, and both rows expect the sample 70.
TEST(NikonHuffman, RepeatedCurveEndLowersTheLargestValidCode)
{
    struct Row {
        int target;
        bool reported;
    };
    // A plain curve of 10 entries whose last three repeat: max becomes 8.
    for (const Row& row : {Row{7, false}, Row{8, true}}) {
        NefSpec spec;
        spec.first = 0x42;
        spec.rawWidth = 2;
        spec.height = 1;
        spec.vertical[0] = spec.vertical[1] = 0;
        spec.curve = {0, 10, 20, 30, 40, 50, 60, 70, 70, 70};
        spec.targets = {row.target, 1};
        const NefFile file = encodeNef(spec);
        RawSession session(file.bytes);
        prepareNef(session, spec, file);
        image_test::StderrCapture capture;
        raw::nikon_huffman_load_raw(session.context());
        EXPECT_EQ(!capture.text().empty(), row.reported) << row.target;
        EXPECT_EQ(session.sample(0, 0), spec.curve[static_cast<size_t>(row.target)]);
    }
}

// The knots 64 apart make the curve an identity up to 4096. In the row after the split 4111 passes
// quietly, and 4112 is reported.
TEST(NikonHuffman, AfterTheSplitAReportNeedsSixteenAboveTheOldMax)
{
    struct Row {
        int target;
        bool reported;
    };
    for (const Row& row : {Row{4096 + 15, false}, Row{4096 + 16, true}}) {
        NefSpec spec;
        spec.first = 0x44;
        spec.second = 0x20;
        spec.rawWidth = 2;
        spec.height = 2;
        spec.split = 1;
        // Puts the predictor of the second row near the target, so the difference is 7 or 8. Table
        // 1 codes these lengths without dropping bits, and the target is hit exactly.
        spec.vertical[2] = 4096 + 8;
        spec.vertical[3] = 100;
        for (int i = 0; i < 65; ++i) {
            spec.curve.push_back(static_cast<uint16_t>(i * 64));
        }
        spec.targets = {100, 100, row.target, 100};
        const NefFile file = encodeNef(spec);
        ASSERT_EQ(file.decoded[2], row.target);
        RawSession session(file.bytes);
        prepareNef(session, spec, file);
        image_test::StderrCapture capture;
        raw::nikon_huffman_load_raw(session.context());
        EXPECT_EQ(!capture.text().empty(), row.reported) << row.target;
    }
}

// A lossy file with interpolated knots and a table change at row 5, so that damage can reach the
// curve, the split row and both tables. The callers set the same 24 by 8 size.
NefSpec brokenNefSeed()
{
    NefSpec spec;
    spec.first = 0x44;
    spec.second = 0x20;
    spec.rawWidth = 24;
    spec.height = 8;
    spec.split = 5;
    for (int i = 0; i < 65; ++i) {
        spec.curve.push_back(static_cast<uint16_t>(i * 60));
    }
    spec.targets = ramp(24, 8, 4095);
    return spec;
}

TEST(NikonHuffman, BrokenFilesEndWithAPictureOrTheFatalError)
{
    const NefSpec spec = brokenNefSeed();
    const NefFile file = encodeNef(spec);
    const auto geometry = [&file](raw::raw_context* p) {
        image_test::prepareMakerContext(p, 24, 8, 24, 8);
        p->byte_order = 0x4D4D;
        p->bits_per_sample = 12;
        p->maker_data_start = file.makerStart;
        p->raw_data_start = file.dataStart;
    };
    std::string hugeCurve = file.bytes;
    // Offset 10 is the curve count, behind two version bytes and four predictors of two bytes.
    put16(hugeCurve, static_cast<size_t>(file.makerStart) + 10, 0xFFFF);
    std::string plainHugeCurve = hugeCurve;
    // With 0x42 as first byte the version no longer asks for knots, so the same count now stands
    // for a plain curve. The empty curve below starts from this copy.
    plainHugeCurve[static_cast<size_t>(file.makerStart)] = 0x42;
    std::string emptyCurve = plainHugeCurve;
    put16(emptyCurve, static_cast<size_t>(file.makerStart) + 10, 0);
    std::string splitBeyond = file.bytes;
    put16(splitBeyond, static_cast<size_t>(file.makerStart) + 562, 0xFFFF);
    const std::vector<image_test::BrokenMakerFile> rows = {
        {"cut in the maker data", file.bytes.substr(0, 20), geometry},
        {"cut in the coded rows", file.bytes.substr(0, static_cast<size_t>(file.dataStart) + 30), geometry},
        {"curve of 65535 knots", hugeCurve, geometry},
        {"plain curve longer than the table", plainHugeCurve, geometry},
        {"curve of no entries", emptyCurve, geometry},
        {"split row beyond the picture", splitBeyond, geometry},
        {"maker data beyond the file", file.bytes,
         [&geometry](raw::raw_context* p) {
             // The common geometry goes first, as it would otherwise overwrite the broken offset.
             // The rows below keep the same order.
             geometry(p);
             p->maker_data_start = 0x7FFFFF00;
         }},
        {"data beyond the file", file.bytes,
         [&geometry](raw::raw_context* p) {
             geometry(p);
             p->raw_data_start = -5;
         }},
        {"samples of 31 bits", file.bytes,
         [&geometry](raw::raw_context* p) {
             geometry(p);
             p->bits_per_sample = 31;
         }},
        {"left margin beyond the row", file.bytes,
         [&geometry](raw::raw_context* p) {
             geometry(p);
             p->left_margin = 60000;
         }},
    };
    image_test::expectEachEndsCleanly(rows, raw::nikon_huffman_load_raw);
}

TEST(NikonHuffman, SeededMutationsNeverCrashOrHang)
{
    // Together with the lossy seed this brings tables 0, 1 and 5 into use.
    NefSpec lossless;
    lossless.rawWidth = 24;
    lossless.height = 8;
    lossless.bits = 14;
    lossless.targets = ramp(24, 8, 16383);
    for (const NefSpec& spec : {brokenNefSeed(), lossless}) {
        const NefFile file = encodeNef(spec);
        const auto geometry = [&file, &spec](raw::raw_context* p) {
            image_test::prepareMakerContext(p, 24, 8, 24, 8);
            p->byte_order = 0x4D4D;
            p->bits_per_sample = static_cast<unsigned>(spec.bits);
            p->maker_data_start = file.makerStart;
            p->raw_data_start = file.dataStart;
        };
        image_test::expectMutationsEndCleanly(spec.bits == 12 ? "Nikon 12-bit lossy" : "Nikon 14-bit lossless",
                                              {file.bytes}, geometry, raw::nikon_huffman_load_raw, 1500, 0x41C0);
    }
}

TEST(NikonHuffman, StrippedNefFailsCleanly)
{
    const image_test::StrippedRun run = image_test::runStrippedFixture("Nikon.nef");
    if (run.loader != raw::raw_loader_id::nikon_huffman) {
        GTEST_SKIP() << "identification gives this file another loader";
    }
    // The load may stop early if it leaves a message, or finish if it reports the damage.
    // Finishing without a report fails.
    EXPECT_TRUE(run.finished || !run.text.empty());
    EXPECT_TRUE(run.reported || !run.finished);
}

}  // namespace
