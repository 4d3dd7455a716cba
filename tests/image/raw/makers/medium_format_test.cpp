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
using image_test::append16le;
using image_test::append32le;
using image_test::RawSession;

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
constexpr uint8_t kLengthSymbols[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

int category(int diff)
{
    int magnitude = diff < 0 ? -diff : diff;
    int bits = 0;
    for (; magnitude; magnitude >>= 1) {
        ++bits;
    }
    return bits;
}

// A lossless JPEG header (one code table) followed by the pairs of
// differences of a frame, read by the 64-bit reader.
std::string hasselbladFile(const std::vector<uint16_t>& frame, int width, int rows)
{
    std::string out("\xFF\xD8", 2);
    out += "\xFF\xC4";
    append16be(out, 2 + 1 + 16 + 17);
    out += '\0';
    out.append(reinterpret_cast<const char*>(kLengthCounts), 16);
    out.append(reinterpret_cast<const char*>(kLengthSymbols), 17);
    out += "\xFF\xC3";
    append16be(out, 8 + 3 * 2);
    out += static_cast<char>(16);
    append16be(out, static_cast<unsigned>(rows));
    append16be(out, static_cast<unsigned>(width / 2));
    out += static_cast<char>(2);
    out += std::string("\x01\x11\x00\x02\x11\x00", 6);
    out += "\xFF\xDA";
    append16be(out, 2 + 1 + 2 * 2 + 3);
    out += static_cast<char>(2);
    out += std::string("\x01\x00\x02\x00\x01\x00\x00", 7);
    const std::vector<image_test::PrefixCode> codes = image_test::prefixCodes(kLengthCounts, kLengthSymbols, 17);
    image_test::WordBitWriter bits;
    for (int row = 0; row < rows; ++row) {
        int predictor[2] = {0x8000, 0x8000};
        for (int col = 0; col < width; col += 2) {
            int diff[2];
            for (int c = 0; c < 2; ++c) {
                diff[c] = frame[static_cast<size_t>(row) * width + col + c] - predictor[c];
                diff[c] = static_cast<int16_t>(diff[c]);  // the decoder keeps 16 bits
                predictor[c] += diff[c];
                bits.put(codes[category(diff[c])].code, codes[category(diff[c])].length);
            }
            for (int c = 0; c < 2; ++c) {
                const int len = category(diff[c]);
                bits.put(static_cast<uint32_t>(diff[c] < 0 ? diff[c] + (1 << len) - 1 : diff[c]), len);
            }
        }
    }
    bits.finish();
    return out + bits.bytes;
}

TEST(RawMediumFormat, HasselbladPairsComeBackBelowTheMargins)
{
    const int rawWidth = 20, top = 1, left = 2, width = 16, height = 6;
    std::vector<uint16_t> frame = gradient(rawWidth, height + top, 7);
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
    const int tilesPerPlane = (rawHeight + tileHeight - 1) / tileHeight;
    const int tiles = tilesPerPlane * static_cast<int>(planes.size());
    std::string out;
    std::string data;
    const uint32_t dataAt = 4u * tiles + 4;
    for (const std::vector<uint16_t>& plane : planes) {
        for (int t = 0; t < tilesPerPlane; ++t) {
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
                    const int r = row - top - ((shot >> 1) & 1), c = col - left - (shot & 1);
                    if (r < 0 || r >= height || c < 0 || c >= width) {
                        continue;
                    }
                    const unsigned colour = 0x94949494u >> ((((row << 1) & 14) + (col & 1)) << 1) & 3;
                    // Later shots overwrite a channel an earlier one set.
                    bool later = false;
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
        p->shot_index = 2;
        raw::sinar_4shot_load_raw(p);
        EXPECT_EQ(session.sample(2, 3), shots[1][(2 + top) * rawWidth + 3 + left]);
    }
}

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
