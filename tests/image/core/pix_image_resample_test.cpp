/*
 * Checks ResizeTo against pixel values worked out by hand. Growing interpolates with a bicubic
 * kernel, while a target narrower than its source averages the covered area; alpha follows the
 * colour when growing but is picked from the nearest pixel when shrinking. A null output resizes
 * the image in place, and any other output receives the result while the source stays as it was.
 * Failed calls must leave both images untouched, and progress and the stop request go through the
 * image's Info().
 */
#include <gtest/gtest.h>

#include "image/core/pix_image.h"
#include "support/pixel_grid.h"

namespace {

using image_test::PixelGrid;
using image_test::fillAlphaGrid;
using image_test::fillGrid;
using image_test::grey;
using image_test::readAlphaGrid;
using image_test::readGrid;

// Grids list the top row first, and the size of the source picture is taken from `before`, which
// therefore needs at least one row. Growing 2 columns to 4 samples column (x + 0.5) * 2 / 4 - 0.5.
// For x = 1 that is 0.25: 100 * (0.8671875 - 0.0703125) + 200 * (0.2265625 - 0.0234375) = 120.3,
// stored as 120. Fractions are cut off, as 179.7 becomes 179.
struct Resample {
    const char* name;
    uint32_t bits;  // 8 means a grey palette
    PixelGrid before;
    int32_t width;
    int32_t height;
    PixelGrid after;
};

// Grey values; for the 8-bit rows they are indices of a grey palette, so the
// nearest index of an interpolated grey is that grey.
const Resample kResamples[] = {
    // Bicubic (a = -0.5) at source columns -0.25, 0.25, 0.75, 1.25.
    {"DoubleWidthBicubic", 24, {{grey(100), grey(200)}}, 4, 1,
     {{grey(92), grey(120), grey(179), grey(207)}}},
    {"DoubleWidthBicubicThroughThePalette", 8, {{100, 200}}, 4, 1, {{92, 120, 179, 207}}},
    // Halving: each target pixel is the mean of its 2 x 2 block.
    {"HalfSizeAveragesBlocks", 24,
     {{grey(10), grey(20), grey(100), grey(100)},
      {grey(30), grey(40), grey(100), grey(100)},
      {grey(0), grey(0), grey(200), grey(0)},
      {grey(0), grey(0), grey(0), grey(200)}},
     2, 2, {{grey(25), grey(100)}, {grey(0), grey(100)}}},
    {"HalfSizeThroughThePalette", 8, {{10, 20, 100, 100}, {30, 40, 100, 100}}, 2, 1, {{25, 100}}},
    // Narrower but taller takes the area branch: columns are averaged in
    // pairs (0 and 100, 200 and 200); bicubic would give 43 on the left.
    {"NarrowerAndTallerAveragesColumns", 24, {{grey(0), grey(100), grey(200), grey(200)}}, 2, 2,
     {{grey(50), grey(200)}, {grey(50), grey(200)}}},
};

TEST(PixImageResample, TargetPixelsMatchTheHandWorkedValues)
{
    for (const Resample& row : kResamples) {
        SCOPED_TRACE(row.name);
        PixImage image(static_cast<int32_t>(row.before[0].size()), static_cast<int32_t>(row.before.size()), row.bits,
                       4);
        if (row.bits == 8) {
            // Makes index i the grey i; without it the indices read back could not be compared
            // with interpolated greys.
            image.FillGreyPalette();
        }
        fillGrid(image, row.before);
        ASSERT_TRUE(image.ResizeTo(row.width, row.height, nullptr));
        EXPECT_EQ(image.Width(), row.width);
        EXPECT_EQ(image.Height(), row.height);
        EXPECT_EQ(image.BitCount(), row.bits);
        EXPECT_EQ(image.TypeId(), 4u);
        EXPECT_EQ(readGrid(image), row.after);
    }
}

// Averaging would show at once: the bottom right block 11, 12, 15, 16 has the mean 13.5, while the
// nearest pixel gives 15.
TEST(PixImageResample, ShrunkAlphaIsTakenFromTheNearestSourcePixel)
{
    PixImage image(4, 4, 24, 1);
    image.FillWithIndex(0);
    fillAlphaGrid(image, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    ASSERT_TRUE(image.ResizeTo(2, 2, nullptr));
    // Target (x, y) takes source (2x, 2y), rows counted from the bottom.
    EXPECT_EQ(readAlphaGrid(image), (PixelGrid{{5, 7}, {13, 15}}));
}

TEST(PixImageResample, GrownAlphaIsInterpolatedLikeTheColour)
{
    PixImage image(2, 1, 24, 1);
    image.FillWithIndex(0);
    fillAlphaGrid(image, {{100, 200}});
    ASSERT_TRUE(image.ResizeTo(4, 1, nullptr));
    EXPECT_EQ(readAlphaGrid(image), (PixelGrid{{92, 120, 179, 207}}));
}

TEST(PixImageResample, SameSizeChangesNothingOrCopiesIntoTheOutput)
{
    PixImage image(3, 2, 24, 1);
    fillGrid(image, {{1, 2, 3}, {4, 5, 6}});
    fillAlphaGrid(image, {{7, 8, 9}, {10, 11, 12}});
    const BYTE* before = image.Dib();
    ASSERT_TRUE(image.ResizeTo(3, 2, nullptr));
    EXPECT_EQ(image.Dib(), before);

    // Size and depth differ from the source on purpose: the output must be replaced as a whole,
    // alpha included, even though nothing is resampled.
    PixImage output(9, 9, 8, 1);
    ASSERT_TRUE(image.ResizeTo(3, 2, &output));
    EXPECT_EQ(image.Dib(), before);
    EXPECT_EQ(readGrid(output), (PixelGrid{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(readAlphaGrid(output), (PixelGrid{{7, 8, 9}, {10, 11, 12}}));
}

TEST(PixImageResample, IntoAnOutputTheSourceStaysAsItWas)
{
    PixImage image(2, 1, 24, 1);
    fillGrid(image, {{grey(100), grey(200)}});
    PixImage output(0);
    ASSERT_TRUE(image.ResizeTo(4, 1, &output));
    EXPECT_EQ(readGrid(image), (PixelGrid{{grey(100), grey(200)}}));
    EXPECT_EQ(readGrid(output), (PixelGrid{{grey(92), grey(120), grey(179), grey(207)}}));
}

struct BadResize {
    const char* name;
    int32_t width;
    int32_t height;
    const char* error;  // null: lastError is not changed
};

const BadResize kBadResizes[] = {
    {"ZeroWidth", 0, 5, nullptr},
    {"NegativeHeight", 5, -1, nullptr},
    // 20000 x 20000 x 3 bytes is over the 256 MB limit.
    {"OverTheMemoryLimit", 20000, 20000, "PIXIMAGE_MAX_MEMORY exceeded"},
};

TEST(PixImageResample, BadSizesFailAndLeaveTheSourceAndTheOutput)
{
    for (const BadResize& row : kBadResizes) {
        SCOPED_TRACE(row.name);
        PixImage image(2, 1, 24, 1);
        fillGrid(image, {{grey(100), grey(200)}});
        // A marker text, so that a failure which sets no error can be told from one that does.
        image.SetLastError("before");
        PixImage output(1, 1, 24, 1);
        fillGrid(output, {{grey(9)}});
        const BYTE* before = image.Dib();
        // Both forms have to fail: with an output the call could damage the output, in place it
        // could damage the source.
        EXPECT_FALSE(image.ResizeTo(row.width, row.height, &output));
        EXPECT_FALSE(image.ResizeTo(row.width, row.height, nullptr));
        EXPECT_STREQ(image.LastError(), row.error != nullptr ? row.error : "before");
        EXPECT_EQ(image.Dib(), before);
        EXPECT_EQ(readGrid(image), (PixelGrid{{grey(100), grey(200)}}));
        EXPECT_EQ(readGrid(output), (PixelGrid{{grey(9)}}));
    }
    PixImage empty(0);
    EXPECT_FALSE(empty.ResizeTo(4, 4, nullptr));
    EXPECT_FALSE(empty.HasDib());
}

TEST(PixImageResample, ProgressReachesTheLastRowAndAStopKeepsWhatWasDone)
{
    PixImage image(4, 4, 24, 1);
    image.FillWithIndex(0);
    ASSERT_TRUE(image.ResizeTo(8, 5, nullptr));
    // Progress is a percentage taken as a row begins: 100 * 4 / 5 = 80, so it does not arrive at
    // 100.
    EXPECT_EQ(image.Info().progress, 80);  // the start of row 4 of 5

    // A nonzero escapeCode stops the work at the first row, hence progress 0. The call still
    // succeeds and the image has its new size; the pixels are not checked.
    image.Info().escapeCode = 1;
    ASSERT_TRUE(image.ResizeTo(3, 3, nullptr));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Info().progress, 0);
}

}  // namespace
