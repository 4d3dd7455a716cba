/*
 * Feeds mosaics sampled from known pictures to the four interpolation routines and compares the
 * filled-in channels with the truth. A picture goes through sampleMosaic into a MosaicCanvas, a
 * routine works on that canvas in place, and the test then reads the pixels back, so each run
 * needs a freshly sampled canvas. Some tests measure error, while others choose pictures whose
 * correct result can be computed exactly. The last test goes through a whole session to check
 * which routine a quality setting selects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/interpolate.h"
#include "raw/support/mosaic_truth.h"
#include "support/raw_file_writer.h"
#include "support/stderr_capture.h"

namespace {

using image_test::MosaicCanvas;
using image_test::TruthPicture;

enum class Method { bilinear, vng, ppg, ahd };

void runMethod(raw::raw_context* p, Method method)
{
    switch (method) {
    case Method::bilinear:
        raw::bilinear_interpolate(p);
        break;
    case Method::vng:
        raw::vng_interpolate(p);
        break;
    case Method::ppg:
        raw::ppg_demosaic(p);
        break;
    case Method::ahd:
        raw::ahd_interpolate(p);
        break;
    }
}

// Root-mean-square error against the truth over the pixels within two of an
// edge (their 5 x 5 neighbourhood in the truth is not flat), leaving out the
// outer eight rows and columns.
double edgeRmse(const raw::raw_context* p, const TruthPicture& truth)
{
    double squared = 0;
    long count = 0;
    // The margin of eight also keeps the lookups two pixels away inside the truth.
    for (int row = 8; row < truth.height - 8; ++row) {
        for (int col = 8; col < truth.width - 8; ++col) {
            bool edge = false;
            for (int y = -2; y <= 2 && !edge; ++y) {
                for (int x = -2; x <= 2 && !edge; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        edge = edge || truth.at(row + y, col + x, c) != truth.at(row, col, c);
                    }
                }
            }
            if (!edge) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // The truth's width serves as the row stride of the canvas, so both must have the
                // same size.
                const double diff = p->pixels[static_cast<size_t>(row) * truth.width + col][c] - truth.at(row, col, c);
                squared += diff * diff;
                ++count;
            }
        }
    }
    // The truth has to contain at least one edge inside the margin, since flat pixels are skipped
    // and the count would otherwise be zero.
    return std::sqrt(squared / count);
}

double demosaicEdgeRmse(const TruthPicture& truth, Method method)
{
    MosaicCanvas canvas(truth.width, truth.height);
    image_test::sampleMosaic(canvas.p, truth);
    runMethod(canvas.p, method);
    return edgeRmse(canvas.p, truth);
}

TEST(RawDemosaic, PpgAndAhdComeCloserToTheTruthThanBilinearOnEdges)
{
    // At 300 x 280 the picture exceeds the 256-pixel AHD tiles in both directions, so the measured
    // error includes tile seams.
    const TruthPicture truth = image_test::edgePicture(300, 280);
    const double bilinear = demosaicEdgeRmse(truth, Method::bilinear);
    const double ppg = demosaicEdgeRmse(truth, Method::ppg);
    const double ahd = demosaicEdgeRmse(truth, Method::ahd);
    RecordProperty("edge_rmse_bilinear", std::to_string(bilinear));
    RecordProperty("edge_rmse_ppg", std::to_string(ppg));
    RecordProperty("edge_rmse_ahd", std::to_string(ahd));
    printf("edge RMSE (16-bit levels): bilinear %.1f, PPG %.1f, AHD %.1f\n", bilinear, ppg, ahd);
    // The limit is relative to the same picture: if bilinear had an error of 1000 levels, PPG and
    // AHD would each have to stay below 800.
    EXPECT_LT(ppg, bilinear * 0.8);
    EXPECT_LT(ahd, bilinear * 0.8);
}

TEST(RawDemosaic, FlatColourComesBackExactly)
{
    // All three channels hold the same value, so any correct average or colour difference gives
    // 30000 again. A single deviating level, at the border too, therefore points to an arithmetic
    // error.
    TruthPicture flat{40, 30, std::vector<uint16_t>(40 * 30 * 3)};
    for (size_t i = 0; i < flat.rgb.size(); i += 3) {
        flat.rgb[i] = 30000;
        flat.rgb[i + 1] = 30000;
        flat.rgb[i + 2] = 30000;
    }
    for (Method method : {Method::ppg, Method::ahd}) {
        MosaicCanvas canvas(40, 30);
        image_test::sampleMosaic(canvas.p, flat);
        runMethod(canvas.p, method);
        int wrong = 0;
        for (int i = 0; i < 40 * 30; ++i) {
            for (int c = 0; c < 3; ++c) {
                wrong += canvas.p->pixels[i][c] != 30000;
            }
        }
        EXPECT_EQ(wrong, 0) << static_cast<int>(method);
    }
}

TEST(RawAhd, SmallPicturesOnlyGetTheBorderFill)
{
    // Seven rows or fewer run no tile; up to ten the tiles leave no result.
    for (int size : {1, 2, 5, 7, 10}) {
        // Each size is tried once as the height and once as the width, with the other side fixed
        // at 20, because either one alone can leave the middle empty.
        for (bool rows : {true, false}) {
            const int width = rows ? 20 : size;
            const int height = rows ? size : 20;
            MosaicCanvas ours(width, height);
            MosaicCanvas border(width, height);
            const TruthPicture truth = image_test::smoothPicture(width, height);
            image_test::sampleMosaic(ours.p, truth);
            image_test::sampleMosaic(border.p, truth);
            raw::ahd_interpolate(ours.p);
            // A border of five on each side covers a side of ten completely, so the plain border
            // fill must equal the whole AHD result.
            raw::interpolate_border(border.p, 5);
            EXPECT_TRUE(ours.snapshot() == border.snapshot()) << width << "x" << height;
        }
    }
    // From eleven on the middle is interpolated.
    MosaicCanvas eight(11, 11);
    MosaicCanvas border(11, 11);
    image_test::sampleMosaic(eight.p, image_test::smoothPicture(11, 11));
    image_test::sampleMosaic(border.p, image_test::smoothPicture(11, 11));
    raw::ahd_interpolate(eight.p);
    raw::interpolate_border(border.p, 5);
    EXPECT_FALSE(eight.snapshot() == border.snapshot());
}

TEST(RawAhd, ChannelThreeKeepsWhatItHeldAcrossTiles)
{
    MosaicCanvas canvas(300, 270);
    raw::raw_context* p = canvas.p;
    image_test::sampleMosaic(p, image_test::smoothPicture(300, 270));
    for (int i = 0; i < 300 * 270; ++i) {
        // The marker is written after sampling so that sampling cannot overwrite it. It wraps at
        // 65536: index 9363 gives 65541, stored as 5. A value copied from another position would
        // thus normally be noticed.
        p->pixels[i][3] = static_cast<uint16_t>(i * 7);
    }
    raw::ahd_interpolate(p);
    int moved = 0;
    for (int i = 0; i < 300 * 270; ++i) {
        moved += p->pixels[i][3] != static_cast<uint16_t>(i * 7);
    }
    EXPECT_EQ(moved, 0);
    // On a smooth picture both directions agree within a few levels, across
    // the seams of the 256-pixel tiles too.
    const TruthPicture truth = image_test::smoothPicture(300, 270);
    int offTruth = 0;
    // The outer five rows and columns come from the border fill and are left out of this
    // comparison.
    for (int row = 5; row < 265; ++row) {
        for (int col = 5; col < 295; ++col) {
            for (int c = 0; c < 3; ++c) {
                offTruth += std::abs(p->pixels[row * 300 + col][c] - truth.at(row, col, c)) > 40;
            }
        }
    }
    EXPECT_EQ(offTruth, 0);
}

TEST(RawAhd, EqualHomogeneityTakesTheMeanOfBothDirections)
{
    // A camera matrix eight times too strong puts every pixel of this bright
    // picture at the top of the CIELab range in both directions, so the
    // homogeneity counts always tie. Red and blue are flat; green varies in
    // both directions, so the row and column estimates of green differ.
    const int size = 40;
    TruthPicture truth{size, size, std::vector<uint16_t>(size * size * 3)};
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            truth.at(row, col, 0) = 30000;
            // Green takes seven levels from 20000 to 29000. Row 1, column 2 gives (3 + 4) % 7 = 0
            // and so 20000, while column 3 gives 12 % 7 = 5 and so 27500.
            truth.at(row, col, 1) = static_cast<uint16_t>(20000 + 1500 * ((row * 3 + col * col) % 7));
            truth.at(row, col, 2) = 30000;
        }
    }
    MosaicCanvas canvas(size, size);
    raw::raw_context* p = canvas.p;
    for (int i = 0; i < 3; ++i) {
        // The stronger matrix has to be set before the interpolation, which derives its CIELab
        // values from it.
        p->camera_to_rgb[i][i] = 8;
    }
    image_test::sampleMosaic(p, truth);
    raw::ahd_interpolate(p);
    int checked = 0;
    int wrong = 0;
    for (int row = 5; row < size - 5; ++row) {
        for (int col = 5; col < size - 5; ++col) {
            // At a green site the value was sampled, not estimated, so it says nothing about the
            // choice of direction.
            if (raw::cfa_colour(p, row, col) == 1) {
                continue;
            }
            // With flat red and blue each estimate is the mean of its two
            // green neighbours.
            const int horizontal = (truth.at(row, col - 1, 1) + truth.at(row, col + 1, 1)) >> 1;
            const int vertical = (truth.at(row - 1, col, 1) + truth.at(row + 1, col, 1)) >> 1;
            // For a red or blue site at row 10, column 10, the side neighbours 29000 and 26000
            // give 27500, those above and below 21500 and 20000 give 20750, and the expected green
            // is 24125.
            wrong += p->pixels[row * size + col][1] != ((horizontal + vertical) >> 1);
            // Where both estimates agree, any choice of direction gives the same green. Only
            // differing sites prove the averaging, and the test requires more than 100 of them.
            checked += horizontal != vertical;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(wrong, 0);
}

TEST(RawPpg, ChoosesTheSmootherAxisForGreen)
{
    // Vertical stripes two pixels wide: rows are busy, columns flat, so the
    // green at a red or blue pixel comes from above and below.
    MosaicCanvas canvas(32, 32);
    raw::raw_context* p = canvas.p;
    TruthPicture stripes{32, 32, std::vector<uint16_t>(32 * 32 * 3)};
    for (int row = 0; row < 32; ++row) {
        for (int col = 0; col < 32; ++col) {
            // Columns 0 and 1 are dark, 2 and 3 bright, and so on. At column 2 the neighbours left
            // and right are 8000 and 40000, whose mean of 24000 would be wrong, while those above
            // and below are both 40000.
            const uint16_t level = (col / 2) % 2 ? 40000 : 8000;
            for (int c = 0; c < 3; ++c) {
                stripes.at(row, col, c) = level;
            }
        }
    }
    image_test::sampleMosaic(p, stripes);
    raw::ppg_demosaic(p);
    int wrong = 0;
    for (int row = 3; row < 29; ++row) {
        for (int col = 3; col < 29; ++col) {
            wrong += p->pixels[row * 32 + col][1] != stripes.at(row, col, 1);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RawRunOrder, QualityTwoRunsPpgAndThreeAhd)
{
    image_test::DngSpec spec;
    spec.width = 40;
    spec.height = 30;
    // The samples can be uniform because this test judges the progress messages and not the
    // pixels.
    spec.samples.assign(40 * 30, 1000);
    const std::string file = image_test::writeDng(spec);
    struct Row {
        int quality;
        const char* message;
    };
    for (const Row& row : {Row{2, "PPG interpolation...\n"}, Row{3, "AHD interpolation...\n"}}) {
        image_test::RawSession session(file);
        session.context()->forced_quality = row.quality;
        session.context()->verbose = 1;
        image_test::StderrCapture capture;
        ASSERT_TRUE(session.process()) << session.text();
        const std::string text = capture.text();
        EXPECT_NE(text.find(row.message), std::string::npos) << text;
        // Finding the expected message does not rule out a second interpolation in the same run,
        // so the absence of VNG is checked separately.
        EXPECT_EQ(text.find("VNG"), std::string::npos) << text;
    }
}

}  // namespace
