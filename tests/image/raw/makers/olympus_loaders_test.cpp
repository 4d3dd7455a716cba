/*
 * Tests the Olympus adaptive loader with files from an encoder that follows the same prediction
 * and adaptation steps. scene or a short list gives the samples, encodeOrf codes them, orfGeometry
 * sets the size, and the loaded samples must equal the originals. The encoder's state must change
 * exactly as the decoder's does, since one different step would shift the rest of the bit stream.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/raw/loaders/makers/olympus_loaders.h"
#include "raw/support/maker_bit_writer.h"
#include "raw/support/maker_runs.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::MsbBitWriter;
using image_test::RawSession;

struct OrfFile {
    std::string bytes;
    int escapes = 0;  // samples coded with the long form of the prefix
};

int predictFrom(const std::vector<int>& picture, int width, int row, int col)
{
    const auto at = [&](int r, int c) { return picture[static_cast<size_t>(r) * width + c]; };
    // Neighbours are taken two positions away, at the same place in the 2 by 2 colour pattern. The
    // first block has none and starts from 0.
    if (row < 2 && col < 2) {
        return 0;
    }
    if (row < 2) {
        return at(row, col - 2);
    }
    if (col < 2) {
        return at(row - 2, col);
    }
    const int w = at(row, col - 2), n = at(row - 2, col), nw = at(row - 2, col - 2);
    // If nw lies between w and n, a gap over 32 selects the sum: w 100, n 180, nw 120 give 160.
    // With n 140 the mean 120 is used. Otherwise the neighbour further from nw wins.
    if ((nw < w && nw > n) || (nw < n && nw > w)) {
        return (std::abs(w - nw) > 32 || std::abs(n - nw) > 32) ? w + n - nw : (w + n) >> 1;
    }
    return std::abs(w - nw) > std::abs(n - nw) ? w : n;
}

// Our encoder of the adaptive code, from the layout's description: a round
// trip shows the decoder agrees with it, not that either matches a camera.
OrfFile encodeOrf(int width, int height, const std::vector<int>& picture)
{
    OrfFile file;
    MsbBitWriter bits;
    for (int row = 0; row < height; ++row) {
        int carry[2][3] = {{0, 0, 0}, {0, 0, 0}};  // magnitude, average, run
        for (int col = 0; col < width; ++col) {
            // Even and odd columns adapt separately, and both start from zero in each row.
            int* c = carry[col & 1];
            const int i = c[2] < 3 ? 2 : 0;
            int nbits = 2 + i;
            // The number of low bits grows with the last magnitude. After a magnitude of 75 and a
            // run below three, i is 2 and nbits goes from 4 to 5.
            while ((static_cast<unsigned>(static_cast<uint16_t>(c[0])) >> (nbits + i)) != 0) {
                ++nbits;
            }
            const int value = picture[static_cast<size_t>(row) * width + col] - predictFrom(picture, width, row, col);
            const int low = value & 3;
            // The two low bits travel uncoded. Taking them off first makes the division exact for
            // negatives too: -5 gives low 3 and diff -2.
            const int diff = (value - low) / 4;
            const int m = diff - c[1];
            const int sign = m < 0 ? 1 : 0;
            // The complement maps -1 to 0, so zero does not get a second, negative form.
            const int magnitude = m < 0 ? ~m : m;
            const int high = magnitude >> nbits;
            bits.put(static_cast<uint32_t>(sign), 1);
            bits.put(static_cast<uint32_t>(low), 2);
            if (high < 12) {
                // A first sample of 300 has diff 75 and nbits 4, so high is 4: four zeros, a one,
                // and then the low bits 1011.
                bits.put(1, high + 1);
            } else {
                bits.put(0, 12);
                // After twelve zeros the high part is written as a number, with one spare bit
                // below it.
                bits.put(static_cast<uint32_t>(high << 1), 16 - nbits);
                ++file.escapes;
            }
            bits.put(static_cast<uint32_t>(magnitude) & ((1u << nbits) - 1), nbits);
            c[0] = magnitude;
            c[1] = (3 * diff + c[1]) >> 5;
            c[2] = magnitude > 16 ? 0 : c[2] + 1;
        }
    }
    // Seven filler bytes stand before the coded bits, and the loader has to pass over them.
    file.bytes = std::string(7, '\x4F') + bits.finish();
    return file;
}

std::vector<int> scene(int width, int height)
{
    std::vector<int> picture;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            int value = 300 + row * 9 + col * 5 + ((row + col) % 7) * 3 + (col & 1) * 120;
            if (col >= width / 2) {
                // In row 0 of a 40-wide scene the jump is 1816, so diff is 454. Even with 4 low
                // bits the high part is about 28, past the short form's limit of 11.
                value += 1800;  // a hard edge: prefixes of twelve zeros
            }
            picture.push_back(value);
        }
    }
    return picture;
}

void orfGeometry(raw::raw_context* p, int width, int height)
{
    image_test::prepareMakerContext(p, width, height, width, height);
}

TEST(OlympusAdaptive, RoundTripsThroughEveryPredictorCase)
{
    const int width = 40, height = 12;
    const std::vector<int> picture = scene(width, height);
    const OrfFile file = encodeOrf(width, height, picture);
    EXPECT_GT(file.escapes, 0);
    RawSession session(file.bytes);
    orfGeometry(session.context(), width, height);
    image_test::StderrCapture capture;
    raw::olympus_adaptive_load_raw(session.context());
    EXPECT_EQ(capture.text(), "");
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            wrong += static_cast<int>(session.sample(row, col)) != picture[static_cast<size_t>(row) * width + col];
        }
    }
    EXPECT_EQ(wrong, 0);
}

// 4095 still fits in twelve bits and stays quiet. 4096 is reported, but the sample is stored
// unchanged.
TEST(OlympusAdaptive, SamplesOfTwelveBitsOrMoreAreReported)
{
    for (int top : {4095, 4096}) {
        const std::vector<int> picture = {top, 10, 20, 30};
        const OrfFile file = encodeOrf(4, 1, picture);
        RawSession session(file.bytes);
        orfGeometry(session.context(), 4, 1);
        image_test::StderrCapture capture;
        raw::olympus_adaptive_load_raw(session.context());
        EXPECT_EQ(!capture.text().empty(), top == 4096);
        EXPECT_EQ(session.sample(0, 0), static_cast<unsigned>(top));
    }
}

TEST(OlympusAdaptive, BrokenFilesEndWithAPictureOrTheFatalError)
{
    const OrfFile file = encodeOrf(24, 8, scene(24, 8));
    const auto geometry = [](raw::raw_context* p) { orfGeometry(p, 24, 8); };
    const std::vector<image_test::BrokenMakerFile> rows = {
        {"empty", "", geometry},
        {"cut in the header", file.bytes.substr(0, 5), geometry},
        {"cut in the coded rows", file.bytes.substr(0, 40), geometry},
        {"all zero bits: every prefix escapes", std::string(400, '\0'), geometry},
        {"all one bits", std::string(400, '\xFF'), geometry},
        {"rows beyond the file", file.bytes, [](raw::raw_context* p) { orfGeometry(p, 24, 2000); }},
    };
    image_test::expectEachEndsCleanly(rows, raw::olympus_adaptive_load_raw);
}

// The size stays at 24 by 8 while the bytes change, so the loader meets damaged codes with a valid
// geometry.
TEST(OlympusAdaptive, SeededMutationsNeverCrashOrHang)
{
    image_test::expectMutationsEndCleanly(
        "Olympus", {encodeOrf(24, 8, scene(24, 8)).bytes}, [](raw::raw_context* p) { orfGeometry(p, 24, 8); },
        raw::olympus_adaptive_load_raw, 3000, 0x0A1F);
}

}  // namespace
