#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/raw/process/finishing_steps.h"
#include "image/raw/process/white_balance.h"
#include "raw/support/mosaic_truth.h"
#include "support/stderr_capture.h"

namespace {

using image_test::MosaicCanvas;

// An interpolated picture: random red and blue around a smooth green.
void fillRandom(raw::raw_context* p, uint32_t seed)
{
    image_test::NoiseSource noise(seed);
    for (int i = 0; i < p->width * p->height; ++i) {
        p->pixels[i][1] = static_cast<uint16_t>(20000 + i * 3);
        p->pixels[i][0] = static_cast<uint16_t>(std::clamp(20000 + noise.next(4000), 0.0, 65535.0));
        p->pixels[i][2] = static_cast<uint16_t>(std::clamp(25000 + noise.next(4000), 0.0, 65535.0));
    }
}

// The independent reading of one pass: a median found by sorting.
void referencePass(std::vector<uint16_t>& rgba, int width, int height)
{
    for (int c : {0, 2}) {
        const std::vector<uint16_t> source = rgba;
        for (int row = 1; row < height - 1; ++row) {
            for (int col = 1; col < width - 1; ++col) {
                std::vector<int> values;
                for (int y = -1; y <= 1; ++y) {
                    for (int x = -1; x <= 1; ++x) {
                        const size_t i = (static_cast<size_t>(row + y) * width + col + x) * 4;
                        values.push_back(source[i + c] - source[i + 1]);
                    }
                }
                std::sort(values.begin(), values.end());
                const size_t i = (static_cast<size_t>(row) * width + col) * 4;
                rgba[i + c] = static_cast<uint16_t>(std::clamp(values[4] + source[i + 1], 0, 65535));
            }
        }
    }
}

TEST(RawMedian, EachPassIsAMedianOfColourDifferencesInsideTheBorder)
{
    const int width = 23;
    const int height = 17;
    for (int passes : {0, 1, 2, 3}) {
        MosaicCanvas canvas(width, height);
        raw::raw_context* p = canvas.p;
        fillRandom(p, 5);
        p->median_passes = passes;
        p->verbose = 1;
        std::vector<uint16_t> expected = canvas.snapshot();
        std::string messages;
        for (int pass = 1; pass <= passes; ++pass) {
            referencePass(expected, width, height);
            messages += "Median filter pass " + std::to_string(pass) + "...\n";
        }
        image_test::StderrCapture capture;
        raw::median_filter_passes(p);
        EXPECT_EQ(capture.text(), messages);
        const std::vector<uint16_t> ours = canvas.snapshot();
        int wrong = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            wrong += (i % 4 != 3) && ours[i] != expected[i];
        }
        EXPECT_EQ(wrong, 0) << passes;
    }
}

TEST(RawMedian, AnIsolatedColourSpeckGoesAndTheFrameStays)
{
    MosaicCanvas canvas(9, 9);
    raw::raw_context* p = canvas.p;
    for (int i = 0; i < 81; ++i) {
        p->pixels[i][0] = 12000;
        p->pixels[i][1] = 10000;
        p->pixels[i][2] = 9000;
    }
    p->pixels[4 * 9 + 4][0] = 60000;  // a red speck in the middle
    p->pixels[0][2] = 50000;          // and one in the corner
    p->median_passes = 1;
    raw::median_filter_passes(p);
    EXPECT_EQ(p->pixels[4 * 9 + 4][0], 12000);
    EXPECT_EQ(p->pixels[0][2], 50000);
}

TEST(RawHighlights, BlendKeepsBrightnessAndTakesTheClippedChroma)
{
    MosaicCanvas canvas(4, 1);
    raw::raw_context* p = canvas.p;
    p->verbose = 1;
    const float multipliers[4] = {1, 0.8f, 0.9f, 0.8f};
    memcpy(p->channel_multipliers, multipliers, sizeof multipliers);
    const int clip = static_cast<int>(65535 * 0.8f);  // 52428
    const uint16_t pixels[4][3] = {{52000, 30000, 20000},   // at or below clip: alone
                                   {65535, 60000, 54000},   // all clipped: grey
                                   {65535, 40000, 30000},   // red clipped
                                   {60000, 60000, 60000}};  // grey already
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) {
            p->pixels[i][c] = pixels[i][c];
        }
    }
    image_test::StderrCapture capture;
    raw::highlight_blend(p);
    EXPECT_EQ(capture.text(), "Blending highlights...\n");
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p->pixels[0][c], pixels[0][c]);
        EXPECT_NEAR(p->pixels[1][c], (65535 + 60000 + 54000) / 3, 2);
        EXPECT_NEAR(p->pixels[3][c], 60000, 2);
    }
    // Red clipped: the mean stays, the spread around it shrinks by the ratio
    // of the clipped pixel's spread to the original's.
    double mean0 = 0;
    double mean1 = 0;
    for (int c = 0; c < 3; ++c) {
        mean0 += pixels[2][c] / 3.0;
        mean1 += std::min<int>(pixels[2][c], clip) / 3.0;
    }
    double spread0 = 0;
    double spread1 = 0;
    for (int c = 0; c < 3; ++c) {
        spread0 += (pixels[2][c] - mean0) * (pixels[2][c] - mean0);
        spread1 += (std::min<int>(pixels[2][c], clip) - mean1) * (std::min<int>(pixels[2][c], clip) - mean1);
    }
    const double ratio = std::sqrt(spread1 / spread0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(p->pixels[2][c], mean0 + ratio * (pixels[2][c] - mean0), 2) << c;
    }

    // Four colours: an all-clipped pixel becomes the mean of its four.
    MosaicCanvas four(1, 1);
    four.p->color_count = 4;
    for (int c = 0; c < 4; ++c) {
        four.p->channel_multipliers[c] = 0.5f;
        four.p->pixels[0][c] = static_cast<uint16_t>(40000 + 4000 * c);
    }
    raw::highlight_blend(four.p);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(four.p->pixels[0][c], 46000, 2);
    }
    // Other colour counts are left alone.
    MosaicCanvas mono(1, 1);
    mono.p->color_count = 1;
    mono.p->pixels[0][0] = 65535;
    mono.p->channel_multipliers[0] = 0.1f;
    raw::highlight_blend(mono.p);
    EXPECT_EQ(mono.p->pixels[0][0], 65535);
}

// Red is the strongest channel (multiplier 1) and never clips; green
// (multiplier 0.5) clips at 32767. Left of column `split` green is 0.8 of
// red and unclipped, right of it red rises to 50000 and green is clipped.
struct ClippedScene {
    MosaicCanvas canvas;
    int split;
    ClippedScene(int width, int height, int splitAt, int shrink) : canvas(width, height), split(splitAt)
    {
        raw::raw_context* p = canvas.p;
        p->shrink = static_cast<uint16_t>(shrink);
        const float multipliers[4] = {1, 0.5f, 0.5f, 0.5f};
        memcpy(p->channel_multipliers, multipliers, sizeof multipliers);
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                uint16_t* pix = p->pixels[row * width + col];
                if (col < split) {
                    pix[0] = 30000;
                    pix[1] = 24000;
                } else {
                    pix[0] = 50000;
                    pix[1] = 32767;
                }
                pix[2] = 10000;  // blue: never near its clip
            }
        }
    }
    uint16_t at(int row, int col, int c) const { return canvas.p->pixels[row * canvas.p->width + col][c]; }
};

TEST(RawHighlights, RebuildingSpreadsTheNeighbourRatioIntoClippedAreas)
{
    struct Row {
        int mode;
        int steps;  // how far (in 4 x 4 blocks) the ratio spreads
        double nearRatio;
    };
    // grow 2 in mode 3 pulls the spread ratio towards 1; 1/32 in mode 9
    // keeps it at the source's 0.8.
    for (const Row& row : {Row{3, 16, (4 * 0.8 + 2) / (4 + 2)}, Row{9, 1024, (4 * 0.8 + 1 / 32.0) / (4 + 1 / 32.0)}}) {
        SCOPED_TRACE(row.mode);
        ClippedScene scene(160, 16, 16, 0);
        raw::raw_context* p = scene.canvas.p;
        p->highlight_mode = row.mode;
        p->verbose = 1;
        image_test::StderrCapture capture;
        raw::recover_highlights(p);
        EXPECT_EQ(capture.text(), "Rebuilding highlights...\n");
        for (int r = 0; r < 16; ++r) {
            // The unclipped side and the strongest channel are untouched;
            // blue was never clipped.
            EXPECT_EQ(scene.at(r, 5, 1), 24000);
            EXPECT_EQ(scene.at(r, 100, 0), 50000);
            EXPECT_EQ(scene.at(r, 100, 2), 10000);
        }
        // The first clipped block column takes 50000 x the spread ratio.
        EXPECT_NEAR(scene.at(8, 17, 1), 50000 * row.nearRatio, 60);
        // Green rebuilt above its clip everywhere on the clipped side; past
        // the spreading steps the ratio is 1 (green = red).
        const int farCol = 16 + 4 * (row.steps + 2);
        if (farCol < 160) {
            EXPECT_EQ(scene.at(8, farCol, 1), 50000);
        } else {
            EXPECT_GT(scene.at(8, 159 - 4, 1), 32767);
            EXPECT_LT(scene.at(8, 159 - 4, 1), 50000);
        }
        for (int col = 16; col < 160; ++col) {
            EXPECT_GT(scene.at(8, col, 1), 32767) << col;
        }
    }
}

TEST(RawHighlights, HalfSizePicturesUseTwoByTwoBlocks)
{
    // A source of unclipped pixels only two columns wide: whole 2 x 2 blocks
    // with shrink, never a whole 4 x 4 block without it.
    for (int shrink : {0, 1}) {
        ClippedScene scene(32, 16, 2, shrink);
        raw::raw_context* p = scene.canvas.p;
        p->highlight_mode = 9;
        raw::recover_highlights(p);
        const int green = scene.at(8, 3, 1);
        if (shrink) {
            EXPECT_NEAR(green, 50000 * 0.8, 100);
        } else {
            EXPECT_EQ(green, 50000);
        }
    }
}

TEST(RawHighlights, NothingClippedNothingRebuilt)
{
    ClippedScene scene(32, 16, 32, 0);
    raw::raw_context* p = scene.canvas.p;
    p->highlight_mode = 5;
    const std::vector<uint16_t> before = scene.canvas.snapshot();
    raw::recover_highlights(p);
    EXPECT_TRUE(scene.canvas.snapshot() == before);
}

TEST(RawHighlights, ATinyMultiplierDoesNotDivideByZero)
{
    // Blue's saturation rounds to 0: every blue sample counts as clipped and,
    // with no ratio known, is rebuilt at the strongest channel's level.
    ClippedScene scene(32, 16, 16, 0);
    raw::raw_context* p = scene.canvas.p;
    p->channel_multipliers[2] = 0.00001f;
    p->highlight_mode = 3;
    raw::recover_highlights(p);
    EXPECT_EQ(scene.at(8, 5, 2), 30000);
    EXPECT_EQ(scene.at(8, 20, 2), 50000);
}

TEST(RawHighlights, ModeZeroWhitensBlownSamplesAndModeOneKeepsTheirTint)
{
    struct Row {
        int mode;
        unsigned red, green, blue;
    };
    // Multipliers 2 : 1 : 1.5 and every sample at the white level.
    for (const Row& row : {Row{0, 65535, 65535, 65535}, Row{1, 65535, 32767, 49151}}) {
        MosaicCanvas canvas(8, 8, 0xB4B4B4B4u);
        raw::raw_context* p = canvas.p;
        p->white_level = 4095;
        p->highlight_mode = row.mode;
        const float multipliers[4] = {2, 1, 1.5f, 1};
        memcpy(p->channel_multipliers, multipliers, sizeof multipliers);
        for (int i = 0; i < 64; ++i) {
            for (int c = 0; c < 4; ++c) {
                p->pixels[i][c] = 4095;
            }
        }
        raw::scale_colors(p);
        EXPECT_NEAR(p->pixels[9][0], row.red, 1) << row.mode;
        EXPECT_NEAR(p->pixels[9][1], row.green, 1) << row.mode;
        EXPECT_NEAR(p->pixels[9][2], row.blue, 1) << row.mode;
    }
}

}  // namespace
