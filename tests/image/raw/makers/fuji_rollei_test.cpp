/*
 * Checks the Fuji loader that turns diagonal rows, the packed Rollei loader and three thumbnail
 * writers against bytes built here. Each loader test sets the geometry on the session's context,
 * runs the loader directly and compares the samples with those that were encoded. The thumbnail
 * tests go through writeThumb, which runs one writer into a temporary file and gives back its
 * bytes. The second half prepares small seeds with matching geometry and damages them to see that
 * loading still ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/fuji_rollei.h"
#include "image/raw/loaders/raw_store.h"
#include "image/raw/output/thumbnail_writers.h"
#include "raw/support/maker_encoders.h"
#include "support/raw_session.h"

namespace {

using image_test::append16be;
using image_test::append16le;
using image_test::RawSession;

// Gives each place its own value as long as c stays below 99, and here it is 13 at most. The 1
// added keeps the value above zero, so a place left empty cannot pass.
unsigned diagonalValue(int r, int c)
{
    return static_cast<unsigned>(r * 100 + c + 1);
}

TEST(RawFujiRollei, DiagonalRowsLandInTheTurnedFrameForBothLayouts)
{
    const int fujiWidth = 6, rawHeight = 8, top = 1, left = 2;
    for (unsigned layout : {0u, 1u}) {
        SCOPED_TRACE(layout);
        // Layout 0 holds two samples per unit of fujiWidth in a row, layout 1 only one, so the
        // rows carry 12 or 6 samples.
        const int wide = layout ? fujiWidth : 2 * fujiWidth;
        const int rawWidth = wide + 3;
        std::string bytes;
        // Fills the margin that must be skipped, 1 * 15 + 2 = 17 words in layout 0. Reading then
        // goes on at full row width, so the three filler words after the samples include the next
        // row's left margin.
        for (int i = 0; i < top * rawWidth + left; ++i) {
            append16be(bytes, 0xEEEE);
        }
        std::vector<std::pair<int, int>> places;
        for (int row = 0; row < rawHeight; ++row) {
            for (int col = 0; col < rawWidth; ++col) {
                if (col >= wide) {
                    append16be(bytes, 0xEEEE);
                    continue;
                }
                // For row 2, column 5 and fujiWidth 6, layout 0 lands on r = 5 + 2 - 2 = 5 and c =
                // 2 + 3 = 5. Layout 1 lands on r = 5 - 5 + 1 = 1 and c = 5 + 1 = 6.
                const int r = layout ? fujiWidth - 1 - col + (row >> 1) : fujiWidth - 1 + row - (col >> 1);
                const int c = layout ? col + ((row + 1) >> 1) : row + ((col + 1) >> 1);
                places.emplace_back(r, c);
                append16be(bytes, diagonalValue(r, c));
            }
        }
        RawSession session(bytes);
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, rawWidth, rawHeight, 16, 16);
        p->byte_order = raw::kBigEndian;
        p->fuji_width = fujiWidth;
        p->fuji_row_layout = layout;
        p->top_margin = top;
        p->left_margin = left;
        raw::fuji_load_raw(p);
        int mismatches = 0;
        for (const auto& [r, c] : places) {
            mismatches += session.sample(r, c) != diagonalValue(r, c);
        }
        EXPECT_EQ(mismatches, 0);
        // Guards the test itself: without the full count of places, a low number of mismatches
        // would prove little.
        EXPECT_EQ(places.size(), static_cast<size_t>(rawHeight * wide));
    }
}

// Groups of five 10-bit samples whose top bits carry three more samples.
std::string rolleiGroups(const std::vector<unsigned>& main, const std::vector<unsigned>& extra)
{
    std::string out;
    for (size_t g = 0; g * 5 < main.size(); ++g) {
        // Three 10-bit samples make 30 bits, with the first one on top, and are cut into five
        // pieces of 6 bits. extra must therefore hold three values for every five in main.
        const uint32_t packed = extra[g * 3] << 20 | extra[g * 3 + 1] << 10 | extra[g * 3 + 2];
        for (int k = 0; k < 5; ++k) {
            const unsigned m = main[g * 5 + k];
            // The high byte carries six borrowed bits above the top two bits of the main sample. A
            // piece of 0x15 with sample 0x2A5 gives the bytes 0x56 and 0xA5.
            out += static_cast<char>(((packed >> (6 * (4 - k))) & 63) << 2 | m >> 8);
            out += static_cast<char>(m & 0xFF);
        }
    }
    return out;
}

TEST(RawFujiRollei, RolleiExtraSamplesFollowTheMainOnesAndAPartialGroupIsIgnored)
{
    const int side = 8;  // 64 samples: 40 in the groups, 24 gathered
    std::vector<unsigned> main, extra;
    for (int i = 0; i < 40; ++i) {
        main.push_back((i * 97u + 5) & 0x3FF);
    }
    for (int i = 0; i < 24; ++i) {
        extra.push_back((i * 211u + 300) & 0x3FF);
    }
    // The 64 samples take eight groups of ten bytes. The 7 bytes behind them are too few for a
    // group and must not change the picture.
    RawSession session(rolleiGroups(main, extra) + std::string(7, '\x7F'));
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, side, side, side, side);
    raw::rollei_packed_load_raw(p);
    EXPECT_EQ(p->white_level, 0x3FFu);
    int mismatches = 0;
    for (int i = 0; i < 64; ++i) {
        const unsigned expected = i < 40 ? main[i] : extra[i - 40];
        mismatches += session.sample(i / side, i % side) != expected;
    }
    EXPECT_EQ(mismatches, 0);
}

// Runs a writer into a temporary file and answers what it wrote.
std::string writeThumb(const std::string& bytes, void (*writer)(raw::raw_context*, FILE*), int width, int height,
                       unsigned format, raw::raw_context* inspect = nullptr)
{
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    p->byte_order = raw::kLittleEndian;
    p->thumb_width = static_cast<uint16_t>(width);
    p->thumb_height = static_cast<uint16_t>(height);
    p->thumb_format = format;
    FILE* file = tmpfile();
    if (file == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    writer(p, file);
    // The copy outlives the session, which ends with this function, so only plain values in it may
    // be used, not its pointers.
    if (inspect) {
        *inspect = *p;
    }
    std::string out;
    // The file was just written, so it must be set back to its start before it can be read.
    rewind(file);
    for (int c = getc(file); c != EOF; c = getc(file)) {
        out += static_cast<char>(c);
    }
    fclose(file);
    return out;
}

TEST(RawFujiRollei, PpmThumbCopiesItsBytes)
{
    const std::string pixels = "abcdefghijklmnopqr";
    // Six pixels of three bytes are 18 bytes, and the tail behind them must stay out of the
    // result.
    EXPECT_EQ(writeThumb(pixels + "tail", raw::ppm_thumb, 3, 2, 0), "P6\n3 2\n255\n" + pixels);
}

TEST(RawFujiRollei, LayerThumbInterleavesItsPlanesInTheirOrder)
{
    const std::string planes = "AAAA" "BBBB" "CCCC";
    // The format holds the number of colours from bit 5 up and the plane order from bit 8 up.
    // Order 1 swaps the first two planes, which turns ABC into BAC.
    EXPECT_EQ(writeThumb(planes, raw::layer_thumb, 2, 2, 3 << 5), "P6\n2 2\n255\n" + std::string("ABCABCABCABC"));
    EXPECT_EQ(writeThumb(planes, raw::layer_thumb, 2, 2, 1 << 8 | 3 << 5),
              "P6\n2 2\n255\n" + std::string("BACBACBACBAC"));
    // One colour is a grey map of one byte a pixel.
    EXPECT_EQ(writeThumb("wxyz", raw::layer_thumb, 2, 2, 1 << 5), "P5\n2 2\n255\nwxyz");
    // An order this writer does not know keeps each colour's own plane, and
    // a single plane is never read past.
    EXPECT_EQ(writeThumb(planes, raw::layer_thumb, 2, 2, 7 << 8 | 3 << 5),
              "P6\n2 2\n255\n" + std::string("ABCABCABCABC"));
    EXPECT_EQ(writeThumb("wxyz", raw::layer_thumb, 2, 2, 1 << 8 | 1 << 5), "P5\n2 2\n255\nwxyz");
}

TEST(RawFujiRollei, RolleiThumbSpreadsFiveSixFiveValues)
{
    std::string bytes;
    append16le(bytes, 0xFFFF);
    // 0x0821 has a 1 in each of its three fields. The outer five-bit fields are shifted left by 3
    // and the middle six-bit field by 2, giving 8, 4 and 8. The low bits stay empty, so full white
    // ends at 0xF8 and 0xFC, not 0xFF.
    append16le(bytes, 0x0821);  // one step of each field
    const std::string out = writeThumb(bytes, raw::rollei_thumb, 2, 1, 0);
    EXPECT_EQ(out, "P6\n2 1\n255\n" + std::string("\xF8\xFC\xF8\x08\x04\x08", 6));
}

TEST(RawFujiRollei, ThumbLargerThanTheFileWritesNothing)
{
    raw::raw_context seen{};
    // A picture of 400 x 300 needs 360000 bytes and the file has five. Not even the header may be
    // written.
    EXPECT_EQ(writeThumb("short", raw::ppm_thumb, 400, 300, 0, &seen), "");
    EXPECT_EQ(writeThumb("short", raw::rollei_thumb, 400, 300, 0), "");
    EXPECT_EQ(writeThumb("short", raw::layer_thumb, 400, 300, 3 << 5), "");
}

}  // namespace

namespace {

std::string fujiSeed()
{
    std::string bytes;
    // 81 words are one margin row and eight rows of nine, as prepareFuji describes them.
    for (int i = 0; i < 9 * 9; ++i) {
        append16be(bytes, static_cast<unsigned>(i * 131));
    }
    return bytes;
}

void prepareFuji(raw::raw_context* p)
{
    image_test::prepareGeometry(p, 9, 8, 16, 16);
    p->byte_order = raw::kBigEndian;
    p->fuji_width = 6;
    p->fuji_row_layout = 1;
    p->top_margin = 1;
}

void prepareRollei(raw::raw_context* p)
{
    image_test::prepareGeometry(p, 8, 8, 8, 8);
}

TEST(RawFujiRollei, BrokenFilesEndWithAPictureOrAnError)
{
    // The cut file has 20 words. Nine go to the margin row and nine to the first row, so it ends
    // two words into the second. In the last case layout 0 wants 12 samples from rows that are 2
    // wide.
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in the rows", fujiSeed().substr(0, 40), true, {}},
            {"diagonal wider than the file", fujiSeed(), true, [](raw::raw_context* p) { p->fuji_width = 65535; }},
            {"diagonal wider than a row", fujiSeed(), false,
             [](raw::raw_context* p) { p->fuji_row_layout = 0; p->raw_width = 2; }},
        },
        prepareFuji, raw::fuji_load_raw);
    // 25 bytes are two whole groups and half of a third.
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in a group", std::string(25, '\x33'), false, {}},
            {"nothing at all", "", false, {}},
            {"no row width", std::string(40, '\x33'), false, [](raw::raw_context* p) { p->raw_width = 0; }},
        },
        prepareRollei, raw::rollei_packed_load_raw);
}

TEST(RawFujiRollei, SeededMutationsOfBothLayoutsEnd)
{
    image_test::expectMutationsEnd({fujiSeed()}, 300, 0xF071, [](raw::raw_context* p) {
        prepareFuji(p);
        raw::fuji_load_raw(p);
    });
    // 80 bytes are eight groups, just enough for the 64 samples of the 8 x 8 frame, so a mutation
    // changes data that is really decoded.
    image_test::expectMutationsEnd({std::string(80, '\x5C')}, 300, 0x0E11, [](raw::raw_context* p) {
        prepareRollei(p);
        raw::rollei_packed_load_raw(p);
    });
}

TEST(RawFujiRollei, StrippedFileEndsCleanly)
{
    image_test::expectStrippedFileEnds("FujiFilm.raf");
}

}  // namespace
