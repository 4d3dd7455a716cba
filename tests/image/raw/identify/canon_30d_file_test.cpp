#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/raw/context/raw_context.h"
#include "support/temp_path.h"
#include "support/picture_compare.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"

namespace {

std::wstring fixturePath(const wchar_t* name)
{
    return std::wstring(VANTOR_RAW_30D_W) + L"\\" + name;
}

// A picture averaged over a grid of cells: red, green, blue per cell.
struct Cells {
    int columns, rows;
    std::vector<double> rgb;
    const double* at(int row, int col) const { return &rgb[(static_cast<size_t>(row) * columns + col) * 3]; }
};

Cells averageCells(const image_test::ReferencePicture& picture, int columns, int rows)
{
    Cells cells{columns, rows, std::vector<double>(static_cast<size_t>(columns) * rows * 3, 0.0)};
    std::vector<int> counts(static_cast<size_t>(columns) * rows, 0);
    for (int y = 0; y < picture.height; ++y) {
        const int row = y * rows / picture.height;
        for (int x = 0; x < picture.width; ++x) {
            const int col = x * columns / picture.width;
            const uint8_t* px = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            double* cell = &cells.rgb[(static_cast<size_t>(row) * columns + col) * 3];
            for (int c = 0; c < 3; ++c) {
                cell[c] += px[c];
            }
            ++counts[static_cast<size_t>(row) * columns + col];
        }
    }
    for (size_t i = 0; i < counts.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            cells.rgb[i * 3 + c] /= counts[i];
        }
    }
    return cells;
}

double luminance(const double* rgb)
{
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

// Pearson correlation of the cells' luminance; `turned` reads ours rotated by half a turn.
double luminanceCorrelation(const Cells& ours, const Cells& preview, bool turned)
{
    std::vector<double> a, b;
    for (int row = 0; row < ours.rows; ++row) {
        for (int col = 0; col < ours.columns; ++col) {
            const int r = turned ? ours.rows - 1 - row : row;
            const int c = turned ? ours.columns - 1 - col : col;
            a.push_back(luminance(ours.at(r, c)));
            b.push_back(luminance(preview.at(row, col)));
        }
    }
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= a.size();
    meanB /= b.size();
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return ab / std::sqrt(aa * bb);
}

// Mean distance of the cells' chromaticity (r and b over r + g + b), over
// cells neither dark nor clipped in the preview, where hue is defined.
double meanChromaticityDistance(const Cells& ours, const Cells& preview)
{
    double total = 0;
    int counted = 0;
    for (int row = 0; row < ours.rows; ++row) {
        for (int col = 0; col < ours.columns; ++col) {
            const double* a = ours.at(row, col);
            const double* b = preview.at(row, col);
            const double sumA = a[0] + a[1] + a[2];
            const double sumB = b[0] + b[1] + b[2];
            if (sumB < 60 || sumB > 720 || sumA < 1) {
                continue;
            }
            total += std::hypot(a[0] / sumA - b[0] / sumB, a[2] / sumA - b[2] / sumB);
            ++counted;
        }
    }
    return counted ? total / counted : 1.0;
}

TEST(RawCanon30D, IdentifiesTheCameraWithItsLayoutAndMatrix)
{
    image_test::RawSession session(image_test::readWholeFile(fixturePath(L"IMG_5952.CR2")));
    session.identify();
    const raw::raw_context* p = session.context();
    EXPECT_EQ(p->raw_count, 1u);
    EXPECT_STREQ(p->make, "Canon");
    EXPECT_STREQ(p->model, "EOS 30D");
    EXPECT_EQ(p->raw_width, 3596);
    EXPECT_EQ(p->raw_height, 2360);
    EXPECT_EQ(p->top_margin, 12);
    EXPECT_EQ(p->left_margin, 74);
    EXPECT_EQ(p->height, 2348);
    EXPECT_EQ(p->width, 3522);
    EXPECT_EQ(p->raw_loader, raw::raw_loader_id::jpeg_lossless);
    EXPECT_EQ(p->keep_raw_color, 0u);
    EXPECT_EQ(p->orientation_flags, 0);
}

// Our whole decode, scaled down to a 48 x 32 grid, against the camera's own
// rendering of the same exposure (its 1728 x 1152 preview, read by our JPEG
// reader). Framing and orientation: the Pearson correlation of the cells'
// luminance is at least 0.95, and clearly lower for our picture turned by
// half a turn. Colour: the mean distance of the cells' chromaticity (r and b
// over r + g + b) is at most 0.03; the camera's tone curve and saturation
// differ from ours, so the hue is compared and not the values.
TEST(RawCanon30D, DecodesLikeTheCamerasOwnPreview)
{
    image_test::StderrCapture quiet;
    PixImage raw;
    ASSERT_TRUE(raw.DecodeFromFile(fixturePath(L"IMG_5952.CR2").c_str(), 19)) << raw.LastError();
    PixImage jpeg;
    ASSERT_TRUE(jpeg.DecodeFromFile(fixturePath(L"preview.jpg").c_str(), 0)) << jpeg.LastError();
    const image_test::ReferencePicture ours = image_test::pictureOf(raw);
    const image_test::ReferencePicture preview = image_test::pictureOf(jpeg);
    ASSERT_EQ(preview.width, 1728);
    ASSERT_EQ(preview.height, 1152);
    // Landscape like the preview, with the same shape within 1%.
    EXPECT_GT(ours.width, ours.height);
    EXPECT_NEAR(static_cast<double>(ours.width) / ours.height, 1.5, 0.015);

    const Cells ourCells = averageCells(ours, 48, 32);
    const Cells previewCells = averageCells(preview, 48, 32);
    const double correlation = luminanceCorrelation(ourCells, previewCells, false);
    const double turned = luminanceCorrelation(ourCells, previewCells, true);
    const double chroma = meanChromaticityDistance(ourCells, previewCells);
    printf("30D against its preview: %dx%d vs %dx%d, luminance correlation %.4f (turned %.4f), mean chromaticity "
           "distance %.4f\n",
           ours.width, ours.height, preview.width, preview.height, correlation, turned, chroma);
    EXPECT_GE(correlation, 0.95);
    EXPECT_LT(turned, correlation - 0.3);
    EXPECT_LE(chroma, 0.03);
}

}  // namespace
