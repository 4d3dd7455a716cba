/*
 * Checks the Hasselblad, Leaf, Sinar and Imacon raw loaders against files built in memory from
 * known samples. A builder lays out the bytes, the test sets size, margins and byte order in the
 * context, and one loader is called directly; the picture is then compared with the input, shifted
 * by the margins. The context has to be filled before the load, because the loaders take the
 * geometry from there. The later tests build the same layouts again, damage the bytes or the
 * context, and ask that the load comes to an end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/phase_one.h"
#include "image/raw/loaders/raw_store.h"
#include "raw/support/maker_encoders.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

using image_test::append16be;
using image_test::differenceBits;
using image_test::append16le;
using image_test::append32le;
using image_test::RawSession;

// Multiplies the index by a large odd constant and keeps 16 bits from bit 7 up, so neighbours lie
// 28403 or 28404 apart modulo 65536. The same size and seed give the same frame again, which lets
// a test rebuild its expected values.
std::vector<uint16_t> gradient(int width, int height, unsigned seed)
{
    std::vector<uint16_t> frame(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint16_t>((i * 2654435761u + seed) >> 7);
    }
    return frame;
}

// Code lengths of the difference lengths 0..16 (a valid prefix code).
constexpr uint8_t kLengthCounts[16] = {0, 0, 6, 3, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
// Counts and symbols pair up in order, as in a JPEG table: symbols 0 to 5 get 3-bit codes, 6 to 8
// get 4 bits, and 9 to 16 take 5 to 12 bits. The counts must add up to the number of symbols, here
// 17.
constexpr uint8_t kLengthSymbols[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A lossless JPEG header (one code table) followed by the pairs of
// differences of a frame, read by the 64-bit reader.
std::string hasselbladFile(const std::vector<uint16_t>& frame, int width, int rows)
{
    std::string out("\xFF\xD8", 2);
    out += "\xFF\xC4";
    // The segment length covers itself, the table id, the counts and the symbols, 36 bytes, but
    // not the two marker bytes.
    append16be(out, 2 + 1 + 16 + 17);
    out += '\0';
    out.append(reinterpret_cast<const char*>(kLengthCounts), 16);
    out.append(reinterpret_cast<const char*>(kLengthSymbols), 17);
    out += "\xFF\xC3";
    append16be(out, 8 + 3 * 2);
    out += static_cast<char>(16);
    append16be(out, static_cast<unsigned>(rows));
    // The samples of a pair are declared as two components, so a frame 20 samples wide appears
    // here as 10 columns.
    append16be(out, static_cast<unsigned>(width / 2));
    out += static_cast<char>(2);
    // The explicit size is needed because the literal holds zero bytes, at which a plain C string
    // would end.
    out += std::string("\x01\x11\x00\x02\x11\x00", 6);
    out += "\xFF\xDA";
    append16be(out, 2 + 1 + 2 * 2 + 3);
    out += static_cast<char>(2);
    out += std::string("\x01\x00\x02\x00\x01\x00\x00", 7);
    const std::vector<image_test::PrefixCode> codes = image_test::prefixCodes(kLengthCounts, kLengthSymbols, 17);
    image_test::WordBitWriter bits;
    for (int row = 0; row < rows; ++row) {
        // Each row starts again from mid-scale, with one predictor per column parity, so no value
        // is carried over from the row above.
        int predictor[2] = {0x8000, 0x8000};
        for (int col = 0; col < width; col += 2) {
            int diff[2];
            for (int c = 0; c < 2; ++c) {
                diff[c] = frame[static_cast<size_t>(row) * width + col + c] - predictor[c];
                // A step from 0 to 65535 becomes -1 here. The predictor then stands at -1, which
                // equals 65535 modulo 65536, so the following differences still come out right.
                diff[c] = static_cast<int16_t>(diff[c]);  // the decoder keeps 16 bits
                predictor[c] += diff[c];
                const image_test::PrefixCode& code = codes[differenceBits(diff[c])];
                bits.put(code.code, code.length);
            }
            // Both codes of a pair come before the difference bits of either sample. A negative
            // difference is stored as diff + 2^len - 1, so in 2 bits -3 becomes 00 and 3 becomes
            // 11.
            for (int c = 0; c < 2; ++c) {
                const int len = differenceBits(diff[c]);
                bits.put(static_cast<uint32_t>(diff[c] < 0 ? diff[c] + (1 << len) - 1 : diff[c]), len);
            }
        }
    }
    bits.finish();
    return out + bits.bytes;
}

// Seven raw rows of 20 samples are coded, and the picture is the 16 by 6 window starting at raw
// row 1, column 2. Picture sample (0, 0) must therefore equal frame[22].
TEST(RawMediumFormat, HasselbladPairsComeBackBelowTheMargins)
{
    const int rawWidth = 20, top = 1, left = 2, width = 16, height = 6;
    std::vector<uint16_t> frame = gradient(rawWidth, height + top, 7);
    // Samples two columns apart share a predictor. Columns 5 and 7 of row 0 step from 0 to 65535,
    // and indices 25 and 27 are the same columns of row 1 with the step reversed, so the
    // differences wrap to -1 and 1.
    frame[5] = 0;
    frame[7] = 65535;
    frame[25] = 65535;
    frame[27] = 0;
    RawSession session(hasselbladFile(frame, rawWidth, height + top));
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, rawWidth, height + top, width, height);
    p->top_margin = top;
    p->left_margin = left;
    image_test::StderrCapture quiet;
    raw::hasselblad_huffman_load_raw(p);
    EXPECT_TRUE(quiet.text().empty()) << quiet.text();
    EXPECT_EQ(p->white_level, 0xFFFFu);
    int mismatches = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            mismatches += session.sample(row, col) != frame[(row + top) * rawWidth + col + left];
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The bytes do not start with FF D8, so the loader has to return before it sets a white level or
// stores a sample.
TEST(RawMediumFormat, HasselbladWithoutAJpegHeaderLoadsNothing)
{
    RawSession session(std::string(64, '\x11'));
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, 8, 4, 8, 4);
    raw::hasselblad_huffman_load_raw(p);
    EXPECT_EQ(p->white_level, 0u);
    EXPECT_EQ(session.sample(1, 1), 0u);
}

// Tiles of `tileHeight` rows of `rawWidth` samples, one plane after another,
// with the tile offsets first.
std::string leafFile(const std::vector<std::vector<uint16_t>>& planes, int rawWidth, int rawHeight, int tileHeight)
{
    // Rounds up, so ten rows in tiles of four make three tiles, the last with two rows.
    const int tilesPerPlane = (rawHeight + tileHeight - 1) / tileHeight;
    const int tiles = tilesPerPlane * static_cast<int>(planes.size());
    std::string out;
    std::string data;
    // The offset table takes 4 bytes per tile and is followed by 4 zero bytes. Nine tiles
    // therefore put the first data at byte 40.
    const uint32_t dataAt = 4u * tiles + 4;
    for (const std::vector<uint16_t>& plane : planes) {
        for (int t = 0; t < tilesPerPlane; ++t) {
            // The size of the data before this tile's rows go in is its offset. For planes of 16
            // by 10 the entries run 40, 168, 296, and then 360 for the second plane.
            append32le(out, dataAt + static_cast<uint32_t>(data.size()));
            for (int r = t * tileHeight; r < (t + 1) * tileHeight && r < rawHeight; ++r) {
                for (int col = 0; col < rawWidth; ++col) {
                    append16le(data, plane[static_cast<size_t>(r) * rawWidth + col]);
                }
            }
        }
    }
    out.append(4, '\0');
    return out + data + std::string(64, '\0');
}

// A non-zero pattern loads one plane as raw samples, picked by shot_index counted from zero.
// Pattern 0 puts the planes into the channels of each pixel and sets keep_raw_color. The window
// covers raw rows 1 to 8, so it crosses the tile borders at rows 4 and 8 and enters the short last
// tile.
TEST(RawMediumFormat, LeafTilesOfTheChosenShotOrEveryColourPlane)
{
    const int rawWidth = 16, rawHeight = 10, top = 1, left = 2, width = 12, height = 8;
    const std::vector<std::vector<uint16_t>> planes = {gradient(rawWidth, rawHeight, 1),
                                                       gradient(rawWidth, rawHeight, 2),
                                                       gradient(rawWidth, rawHeight, 3)};
    struct Case {
        unsigned pattern;
        int shot;
    };
    for (const Case& c : {Case{0x94949494u, 0}, Case{0x94949494u, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.pattern + c.shot);
        RawSession session(leafFile(planes, rawWidth, rawHeight, 4));
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, rawWidth, rawHeight, width, height, c.pattern);
        p->byte_order = raw::kLittleEndian;
        p->top_margin = top;
        p->left_margin = left;
        p->tile_height = 4;
        p->samples_per_pixel = 3;
        p->shot_index = c.shot;
        raw::leaf_hdr_load_raw(p);
        int mismatches = 0;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                const size_t at = static_cast<size_t>(row + top) * rawWidth + col + left;
                if (c.pattern) {
                    mismatches += session.sample(row, col) != planes[c.shot][at];
                } else {
                    for (int k = 0; k < 3; ++k) {
                        mismatches += p->pixels[row * width + col][k] != planes[k][at];
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(p->keep_raw_color, c.pattern ? 0u : 1u);
    }
}

// Four frames (offsets first), each shifted by one pixel.
std::string sinarFile(const std::vector<std::vector<uint16_t>>& shots)
{
    std::string out;
    // The four 4-byte offsets fill the first 16 bytes, so the caller must pass exactly four shots.
    // With 80 samples each, the offsets are 16, 176, 336 and 496.
    uint32_t at = 16;
    for (const auto& shot : shots) {
        append32le(out, at);
        at += static_cast<uint32_t>(shot.size() * 2);
    }
    for (const auto& shot : shots) {
        for (uint16_t v : shot) {
            append16le(out, v);
        }
    }
    return out;
}

// The first block leaves shot_index alone and expects the shots merged into the pixel channels,
// with the pattern cleared. The second picks one shot and expects plain raw samples.
TEST(RawMediumFormat, SinarFourShotsFillEveryChannelOrOneShotReadsPlain)
{
    const int rawWidth = 10, rawHeight = 8, top = 1, left = 1, width = 8, height = 6;
    std::vector<std::vector<uint16_t>> shots;
    for (unsigned s = 0; s < 4; ++s) {
        shots.push_back(gradient(rawWidth, rawHeight, 100 + s));
    }
    {
        RawSession session(sinarFile(shots));
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, rawWidth, rawHeight, width, height);
        p->byte_order = raw::kLittleEndian;
        p->top_margin = top;
        p->left_margin = left;
        raw::sinar_4shot_load_raw(p);
        EXPECT_EQ(p->cfa_pattern, 0u);
        // Each raw position lands at the pixel its shot's shift names, in
        // the channel of its colour.
        int mismatches = 0;
        int checked = 0;
        for (int shot = 0; shot < 4; ++shot) {
            for (int row = 0; row < rawHeight; ++row) {
                for (int col = 0; col < rawWidth; ++col) {
                    // Bit 0 of the shot number shifts by a column and bit 1 by a row. Raw position
                    // (4, 5) of shot 3 lands on pixel (2, 3) with margins of 1.
                    const int r = row - top - ((shot >> 1) & 1), c = col - left - (shot & 1);
                    if (r < 0 || r >= height || c < 0 || c >= width) {
                        continue;
                    }
                    // The pattern holds two bits per position. Read from the low end, 0x94 gives
                    // 0, 1, 1, 2, so even rows alternate colours 0 and 1, and odd rows 1 and 2.
                    const unsigned colour = 0x94949494u >> ((((row << 1) & 14) + (col & 1)) << 1) & 3;
                    // Later shots overwrite a channel an earlier one set.
                    bool later = false;
                    // The four shots of a pixel cover a 2 by 2 block of the pattern, so colour 1
                    // arrives twice and the earlier value is gone after the load.
                    for (int s2 = shot + 1; s2 < 4; ++s2) {
                        const int row2 = r + top + ((s2 >> 1) & 1), col2 = c + left + (s2 & 1);
                        later = later || (0x94949494u >> ((((row2 << 1) & 14) + (col2 & 1)) << 1) & 3) == colour;
                    }
                    if (!later) {
                        ++checked;
                        mismatches += p->pixels[r * width + c][colour] != shots[shot][row * rawWidth + col];
                    }
                }
            }
        }
        // Makes sure the loop really compared something: 48 pixels with three surviving colours
        // each give 144 checks, well over 96.
        EXPECT_GT(checked, width * height * 2);
        EXPECT_EQ(mismatches, 0);
    }
    {
        RawSession session(sinarFile(shots));
        raw::raw_context* p = session.context();
        image_test::prepareGeometry(p, rawWidth, rawHeight, width, height);
        p->byte_order = raw::kLittleEndian;
        p->top_margin = top;
        p->left_margin = left;
        p->white_level = 0xFFFF;
        // This index counts from one, so 2 picks shots[1], unlike the Leaf index above. Pixel (2,
        // 3) is raw row 3, column 4, which is sample 34 of that shot.
        p->shot_index = 2;
        raw::sinar_4shot_load_raw(p);
        EXPECT_EQ(session.sample(2, 3), shots[1][(2 + top) * rawWidth + 3 + left]);
    }
}

// The channels of a pixel are stored together, so channel 2 of pixel 5 is sample 17.
TEST(RawMediumFormat, ImaconThreeSamplesPerPixel)
{
    const std::vector<uint16_t> samples = gradient(4 * 3 * 3, 1, 9);
    std::string bytes;
    for (uint16_t v : samples) {
        append16be(bytes, v);
    }
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    image_test::prepareGeometry(p, 4, 3, 4, 3, 0);
    p->byte_order = raw::kBigEndian;
    raw::imacon_rgb_load_raw(p);
    int mismatches = 0;
    for (int i = 0; i < 12; ++i) {
        for (int c = 0; c < 3; ++c) {
            mismatches += p->pixels[i][c] != samples[i * 3 + c];
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

// The window must fit the raw frame: 2 + 16 columns lie within 20, and 1 + 6 rows make up the 7
// that are coded.
constexpr int kMfRawWidth = 20, kMfTop = 1, kMfLeft = 2, kMfWidth = 16, kMfHeight = 6;

void prepareHasselblad(raw::raw_context* p)
{
    image_test::prepareGeometry(p, kMfRawWidth, kMfHeight + kMfTop, kMfWidth, kMfHeight);
    p->top_margin = kMfTop;
    p->left_margin = kMfLeft;
}

std::string hasselbladSeed()
{
    return hasselbladFile(gradient(kMfRawWidth, kMfHeight + kMfTop, 7), kMfRawWidth, kMfHeight + kMfTop);
}

std::vector<std::vector<uint16_t>> leafPlanes()
{
    return {gradient(16, 10, 1), gradient(16, 10, 2), gradient(16, 10, 3)};
}

// Pattern 0 takes the branch that fills the colour channels. The raw size has to match leafPlanes,
// and the tile height the value passed to leafFile.
void prepareLeaf(raw::raw_context* p)
{
    image_test::prepareGeometry(p, 16, 10, 12, 8, 0);
    p->byte_order = raw::kLittleEndian;
    p->top_margin = 1;
    p->left_margin = 2;
    p->tile_height = 4;
    p->samples_per_pixel = 3;
}

std::vector<std::vector<uint16_t>> sinarShots()
{
    std::vector<std::vector<uint16_t>> shots;
    for (unsigned s = 0; s < 4; ++s) {
        shots.push_back(gradient(10, 8, 100 + s));
    }
    return shots;
}

void prepareSinar(raw::raw_context* p)
{
    image_test::prepareGeometry(p, 10, 8, 8, 6);
    p->byte_order = raw::kLittleEndian;
    p->top_margin = 1;
    p->left_margin = 1;
}

TEST(RawMediumFormat, BrokenFilesEndWithAPictureOrAnError)
{
    const std::string hasselblad = hasselbladSeed();
    // Skips the marker, the segment length and the table id, 2 + 2 + 1 bytes, to reach the first
    // count. The symbols start 16 bytes later.
    const size_t counts = hasselblad.find("\xFF\xC4") + 5;
    std::string lying = hasselblad;
    for (int i = 0; i < 16; ++i) {
        // Sixteen counts of 255 claim 4080 codes, while the segment carries 17 symbols.
        lying[counts + i] = static_cast<char>(0xFF);
    }
    std::string empty = hasselblad;
    for (int i = 0; i < 16; ++i) {
        empty[counts + i] = 0;
    }
    std::string tooLong = hasselblad;
    tooLong[counts + 16 + 16] = 40;  // the longest code answers a length of 40
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in the differences", hasselblad.substr(0, hasselblad.size() / 2), false, {}},
            {"cut in the header", hasselblad.substr(0, counts + 4), false, {}},
            {"code counts beyond the symbols", lying, false, {}},
            {"a table without codes", empty, false, {}},
            {"a length beyond sixteen bits", tooLong, false, {}},
            {"rows far beyond the stream", hasselblad, true,
             [](raw::raw_context* p) { p->top_margin = 60000; }},
        },
        prepareHasselblad, raw::hasselblad_huffman_load_raw);
    const std::string leaf = leafFile(leafPlanes(), 16, 10, 4);
    std::string farTile = leaf;
    // Byte 4 is the second table entry, so the second tile of the first plane is hit. The value is
    // still positive as a signed 32-bit offset but lies far past the end.
    image_test::put32le(farTile, 4, 0x7FFFFF00);
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in the tiles", leaf.substr(0, leaf.size() / 2), true, {}},
            {"tile beyond the file", farTile, true, {}},
            {"no tile height", leaf, false, [](raw::raw_context* p) { p->tile_height = 0; }},
            {"more planes than a pixel holds", leaf, true, [](raw::raw_context* p) { p->samples_per_pixel = 900; }},
        },
        prepareLeaf, raw::leaf_hdr_load_raw);
    const std::string sinar = sinarFile(sinarShots());
    std::string farShot = sinar;
    // Byte 8 is the entry of the third shot, the one that shot_index 3 selects below.
    image_test::put32le(farShot, 8, 0x7FFFFF00);
    image_test::expectBrokenLoadsEnd(
        {
            {"cut in the third shot", sinar.substr(0, sinar.size() * 3 / 4), true, {}},
            {"shot beyond the file", farShot, true, {}},
            {"chosen shot beyond the file", farShot, true, [](raw::raw_context* p) { p->shot_index = 3; }},
            {"shot index past the last", sinar, false, [](raw::raw_context* p) { p->shot_index = 77; }},
        },
        prepareSinar, raw::sinar_4shot_load_raw);
    // A pixel takes 6 bytes, so ten bytes end inside the second one, out of 72 needed.
    image_test::expectBrokenLoadsEnd({{"cut in the pixels", std::string(10, '\x01'), true, {}}},
                                     [](raw::raw_context* p) { image_test::prepareGeometry(p, 4, 3, 4, 3, 0); },
                                     raw::imacon_rgb_load_raw);
}

// The mutations change file bytes, while the size and margins come from the prepare function,
// which must run before the loader reads them.
TEST(RawMediumFormat, SeededMutationsOfEachLayoutEnd)
{
    image_test::expectMutationsEnd({hasselbladSeed()}, 400, 0x4A55, [](raw::raw_context* p) {
        prepareHasselblad(p);
        raw::hasselblad_huffman_load_raw(p);
    });
    image_test::expectMutationsEnd({leafFile(leafPlanes(), 16, 10, 4)}, 300, 0x1EAF, [](raw::raw_context* p) {
        prepareLeaf(p);
        raw::leaf_hdr_load_raw(p);
    });
    image_test::expectMutationsEnd({sinarFile(sinarShots())}, 300, 0x5124, [](raw::raw_context* p) {
        prepareSinar(p);
        raw::sinar_4shot_load_raw(p);
    });
}

}  // namespace
