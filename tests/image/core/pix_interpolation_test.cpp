/*
 * Checks how PixImage computes a colour between pixels, from the bottom up: the weight functions
 * by themselves, then lookups that combine weighted pixels around a point, then colours averaged
 * over an area. Integer coordinates are pixel centres, and a pixel reaches half a unit to each
 * side. Points and kernel taps outside the picture take the nearest edge pixel, and an image
 * without a picture yields white. Most expected values are worked out by hand on one-row greys,
 * ramps or flat pictures; a further test compares the 24-bit and the palette path over the whole
 * range of methods.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "image/core/pix_image.h"
#include "image/core/pix_interpolation.h"

namespace {

bool sameQuad(const RGBQUAD& a, const RGBQUAD& b)
{
    // RGBQUAD is four bytes without padding, so comparing memory compares blue, green, red and
    // reserved alike.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

std::string describe(const RGBQUAD& c)
{
    // Widened to int because single bytes would be printed as characters. The order is blue,
    // green, red, reserved.
    return testing::PrintToString(std::vector<int>{c.rgbBlue, c.rgbGreen, c.rgbRed, c.rgbReserved});
}

// A one-row grey picture: value per column.
void greyRow(PixImage& image, const std::vector<BYTE>& values)
{
    // With a single row, all taps above and below fall back to that row, so the vertical weights
    // only scale the result by their sum.
    image.Create(static_cast<int32_t>(values.size()), 1, 24, 1);
    for (size_t x = 0; x < values.size(); ++x) {
        image.PutPixelColor(static_cast<int32_t>(x), 0, RGB(values[x], values[x], values[x]));
    }
}

// A picture whose pixel (x, y) has blue x * 10, green y * 20, red (x + y) * 5.
void gradient(PixImage& image, int32_t width, int32_t height)
{
    image.Create(width, height, 24, 1);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // RGB takes red first, so blue, the last argument, is the ramp along x. The tests use
            // at most 10 x 10, where the largest value is 9 * 20 = 180 and nothing wraps.
            image.PutPixelColor(x, y, RGB((x + y) * 5, y * 20, x * 10));
        }
    }
}

// std::function lets plain static functions and lambdas that fix a second parameter share one
// table. `d` is the argument of the function, in most rows a distance in pixels.
struct WeightValue {
    const char* name;
    std::function<double(float)> weight;
    float d;
    double expected;
};

// Negative distances check that a weight depends on the absolute value only, while BesselJ1
// changes its sign. Rows at or past the end of a kernel expect 0. Example for the cubic with a =
// -0.5 at 0.5: 1.5 * 0.125 - 2.5 * 0.25 + 1 = 0.5625; at 1.5 the outer piece gives -0.0625. The
// windowed sinc at 0.5 is sinc(0.5) * sinc(0.5 / 6) = 0.636620 * 0.988616 = 0.629372.
const WeightValue kWeights[] = {
    {"CubicSpline", PixImage::WeightCubicSpline, 0.0f, 4.0 / 6.0},
    {"CubicSpline", PixImage::WeightCubicSpline, 1.0f, 1.0 / 6.0},
    {"CubicSpline", PixImage::WeightCubicSpline, -1.5f, 0.125 / 6.0},
    {"CubicSpline", PixImage::WeightCubicSpline, 2.5f, 0.0},
    {"CubicSpline", PixImage::WeightCubicSpline, -2.5f, 0.0},
    {"CubicSharp", PixImage::WeightCubicSharp, 0.5f, 0.625},
    {"CubicSharp", PixImage::WeightCubicSharp, -1.5f, -0.125},
    {"CubicSharp", PixImage::WeightCubicSharp, 2.0f, 0.0},
    {"Cubic-0.5", [](float d) { return PixImage::WeightCubic(d, -0.5f); }, 0.0f, 1.0},
    {"Cubic-0.5", [](float d) { return PixImage::WeightCubic(d, -0.5f); }, 0.5f, 0.5625},
    {"Cubic-0.5", [](float d) { return PixImage::WeightCubic(d, -0.5f); }, -1.0f, 0.0},
    {"Cubic-0.5", [](float d) { return PixImage::WeightCubic(d, -0.5f); }, 1.5f, -0.0625},
    {"Lanczos6", [](float d) { return PixImage::WeightWindowedSinc(d, 6.0f); }, 0.0f, 1.0},
    {"Lanczos6", [](float d) { return PixImage::WeightWindowedSinc(d, 6.0f); }, 0.5f, 0.629372},
    {"Lanczos6", [](float d) { return PixImage::WeightWindowedSinc(d, 6.0f); }, 6.5f, 0.0},
    {"SmoothStep", PixImage::WeightSmoothStep, 0.5f, 0.5},
    {"SmoothStep", PixImage::WeightSmoothStep, -1.0f, 0.0},
    {"SmoothStep92", PixImage::WeightSmoothStep92, 0.5f, 0.54},
    {"Sinc", PixImage::WeightSinc, 0.0f, 1.0},
    {"Sinc", PixImage::WeightSinc, 0.5f, 0.636620},
    {"Sinc", PixImage::WeightSinc, 1.5f, -0.212207},
    {"HannSinc", PixImage::WeightHannSinc, 0.5f, 0.318310},
    {"HannSinc", PixImage::WeightHannSinc, 1.5f, 0.0},
    {"QuadraticSpline", PixImage::WeightQuadraticSpline, 0.0f, 0.75},
    {"QuadraticSpline", PixImage::WeightQuadraticSpline, 1.0f, 0.125},
    {"QuadraticSpline", PixImage::WeightQuadraticSpline, 1.5f, 0.0},
    {"MitchellNetravali", PixImage::WeightMitchellNetravali, 0.0f, 8.0 / 9.0},
    {"MitchellNetravali", PixImage::WeightMitchellNetravali, 1.0f, 1.0 / 18.0},
    {"MitchellNetravali", PixImage::WeightMitchellNetravali, 2.0f, 0.0},
    {"CatmullRom", PixImage::WeightCatmullRom, 0.5f, 0.5625},
    {"CatmullRom", PixImage::WeightCatmullRom, 1.5f, -0.0625},
    {"BesselJ1", [](float x) { return PixImage::BesselJ1(x); }, 1.0f, 0.4400505857},
    {"BesselJ1", [](float x) { return PixImage::BesselJ1(x); }, -2.0f, -0.5767248078},
    {"BesselJ1", [](float x) { return PixImage::BesselJ1(x); }, 7.5f, 0.1352484276},
    {"BesselJ1", [](float x) { return PixImage::BesselJ1(x); }, 8.0f, 0.2346363469},
    {"BesselJ1", [](float x) { return PixImage::BesselJ1(x); }, 10.0f, 0.0434727462},
    {"BesselJ1", [](float x) { return PixImage::BesselJ1(x); }, 25.0f, -0.1253502496},
};

TEST(PixInterpolation, WeightFunctionsMatchTheirKnownValues)
{
    for (const WeightValue& row : kWeights) {
        SCOPED_TRACE(testing::Message() << row.name << "(" << row.d << ")");
        // The tolerance leaves room for single-precision arguments and for expectations rounded to
        // six decimals.
        EXPECT_NEAR(row.weight(row.d), row.expected, 2e-6);
    }
}

// The same expectation holds for blue, green and red. Results are cut off, not rounded: 0.75 * (30
// + 40) = 52.5 is stored as 52. They are limited to 0 to 255 first: for 0, 255, 255, 0 halfway,
// 9/16 * 510 = 286.9 becomes 255, and for 255, 0, 0, 0 the sum -1/16 * 255 = -15.9 becomes 0. The
// quadratic spline on a pixel still mixes its neighbours, 0.75 * 30 + 0.125 * (20 + 40), which is
// 30 only because the row is a straight ramp.
struct Lookup {
    const char* name;
    std::vector<BYTE> row;
    int method;
    float x;
    BYTE expected;
};

// One-row grey pictures, where every expectation can be worked out by hand.
const Lookup kLookups[] = {
    {"NearestRoundsDown", {0, 10, 20, 30, 40}, kPixInterpolateNearest, 3.4f, 30},
    {"NearestRoundsHalfUp", {0, 10, 20, 30, 40}, kPixInterpolateNearest, 3.5f, 40},
    {"NearestLeftOfThePicture", {7, 10, 20}, kPixInterpolateNearest, -3.0f, 7},
    // Weights -1/16, 9/16, 9/16, -1/16 over 20, 30, 40, 50.
    {"BicubicHalfway", {0, 10, 20, 30, 40, 50, 60, 70}, kPixInterpolateBicubic, 3.5f, 35},
    {"CatmullRomHalfway", {0, 10, 20, 30, 40, 50, 60, 70}, kPixInterpolateCatmullRom, 3.5f, 35},
    // 100 x (-0.0234375 + 0.2265625 + 0.8671875) + 200 x -0.0703125.
    {"BicubicLeftOfTheFirstPixel", {100, 200}, kPixInterpolateBicubic, -0.25f, 92},
    {"BicubicOvershootIsClampedHigh", {0, 255, 255, 0}, kPixInterpolateBicubic, 1.5f, 255},
    {"BicubicUndershootIsClampedLow", {255, 0, 0, 0}, kPixInterpolateBicubic, 1.5f, 0},
    {"BoxTakesTheTapWithinHalfAPixel", {0, 10, 20, 30, 40, 50}, kPixInterpolateBox, 3.3f, 30},
    {"QuadraticSplineAtAPixel", {0, 10, 20, 30, 40, 50}, kPixInterpolateQuadraticSpline, 3.0f, 30},
    // Weights 0.75 and 0.75: brighter than either pixel.
    {"PowerWeightsSumAboveOne", {0, 10, 20, 30, 40, 50}, kPixInterpolatePower, 3.5f, 52},
    // Weights 1, 0, 1 (and the same down the rows): four times the colour.
    {"BlackmanHasNoCutOff", {100, 100, 100, 100, 100, 100}, kPixInterpolateBlackman, 3.0f, 255},
    // (0.797885 + 2 x 0.107982 + 0.000268)^2 = 1.0284.
    {"GaussianBrightensAFlatArea", {100, 100, 100, 100, 100, 100}, kPixInterpolateGaussian, 3.0f, 102},
    // Sum of the weights 1.01412 down the rows and 0.99997 along: 101.41.
    {"GaussianBetweenPixels", {100, 100, 100, 100, 100, 100}, kPixInterpolateGaussian, 3.25f, 101},
    // J1(pi d) / 2d: weights 0.14231, pi/4, 0.14231, -0.05310 sum to 1.01692.
    {"BesselAtAPixel", {100, 100, 100, 100, 100, 100}, kPixInterpolateBessel, 3.0f, 103},
    {"BesselBetweenPixels", {100, 100, 100, 100, 100, 100}, kPixInterpolateBessel, 3.5f, 96},
    // The pixel 4.5 columns away is within Lanczos' twelve taps only:
    // 200 x sinc(4.5) x sinc(0.75) = 4.25.
    {"LanczosReachesFivePixelsAway", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0, 0},
     kPixInterpolateLanczos, 9.5f, 4},
    {"BicubicDoesNotReachThatFar", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0, 0},
     kPixInterpolateBicubic, 9.5f, 0},
};

TEST(PixInterpolation, KernelLookupsGiveTheHandWorkedValues)
{
    for (const Lookup& row : kLookups) {
        SCOPED_TRACE(row.name);
        PixImage image(0);
        greyRow(image, row.row);
        // Row 0 is hit exactly, so x alone decides which pixels are mixed.
        const RGBQUAD color = image.InterpolatedColorAt(row.x, 0.0f, row.method);
        EXPECT_EQ(color.rgbBlue, row.expected);
        EXPECT_EQ(color.rgbGreen, row.expected);
        EXPECT_EQ(color.rgbRed, row.expected);
        // These pictures have no alpha plane, and the fourth byte then reads as 0, not as opaque.
        EXPECT_EQ(color.rgbReserved, 0);
    }
}

TEST(PixInterpolation, BilinearAtAPixelCentreIsThatPixel)
{
    PixImage image(0);
    gradient(image, 10, 10);
    // Pixel (5, 7) of the gradient is blue 5 * 10, green 7 * 20 and red (5 + 7) * 5.
    const RGBQUAD color = image.InterpolatedColorAt(5.0f, 7.0f, kPixInterpolateBilinear);
    EXPECT_TRUE(sameQuad(color, RGBQUAD{50, 140, 60, 0})) << describe(color);
}

TEST(PixInterpolation, BilinearBetweenFourPixelsWeighsEachAQuarter)
{
    PixImage image(2, 2, 24, 1);
    image.PutPixelColor(0, 0, RGB(0, 0, 4));
    image.PutPixelColor(1, 0, RGB(100, 0, 8));
    image.PutPixelColor(0, 1, RGB(200, 0, 12));
    image.PutPixelColor(1, 1, RGB(40, 255, 16));
    // Alpha gets the same four values as red, 0, 100, 200 and 40, so both must come out as 340 / 4
    // = 85.
    ASSERT_TRUE(image.EnsureAlphaPlane());
    image.PutAlpha(0, 0, 0);
    image.PutAlpha(1, 0, 100);
    image.PutAlpha(0, 1, 200);
    image.PutAlpha(1, 1, 40);
    const RGBQUAD color = image.InterpolatedColorAt(0.5f, 0.5f, kPixInterpolateBilinear);
    // (a + b + c + d) x 64 >> 8, green 255 x 64 >> 8 = 63.
    EXPECT_TRUE(sameQuad(color, RGBQUAD{10, 63, 85, 85})) << describe(color);
}

// The entries are looked up before mixing; mixing the indices 0 and 1 would not give a colour
// between the two. Without an alpha plane the fourth byte is mixed from the entries too: 255 / 2
// is cut to 127.
TEST(PixInterpolation, PalettePicturesInterpolateTheirEntriesAndEntryAlpha)
{
    PixImage image(2, 1, 8, 1);
    image.StorePaletteQuad(0, RGBQUAD{0, 0, 0, 0});
    image.StorePaletteQuad(1, RGBQUAD{200, 100, 50, 255});
    image.PutPixelIndex(0, 0, 0);
    image.PutPixelIndex(1, 0, 1);
    const RGBQUAD color = image.InterpolatedColorAt(0.5f, 0.0f, kPixInterpolateBilinear);
    EXPECT_TRUE(sameQuad(color, RGBQUAD{100, 50, 25, 127})) << describe(color);
}

TEST(PixInterpolation, FarOutsidePointsTakeTheNearestEdge)
{
    PixImage image(0);
    gradient(image, 6, 5);
    for (int method : {kPixInterpolateBilinear, kPixInterpolateBicubic}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(sameQuad(image.InterpolatedColorAt(-100.0f, -100.0f, method), image.ColorAt(0, 0, true)));
        // Only the coordinate outside the picture is moved: x goes from 56 to the last column 5,
        // while y keeps its fraction 3.2.
        EXPECT_TRUE(sameQuad(image.InterpolatedColorAt(56.0f, 3.2f, method), image.InterpolatedColorAt(5.0f, 3.2f, method)));
        // Fixes the value itself, blue 5 * 10, since the comparison above would also pass if both
        // lookups were wrong alike.
        EXPECT_EQ(image.InterpolatedColorAt(56.0f, 3.2f, method).rgbBlue, 50);
    }
}

TEST(PixInterpolation, UnknownMethodsActAsBilinearAndAnEmptyPictureIsWhite)
{
    PixImage image(0);
    gradient(image, 6, 5);
    // The point lies off the pixel centres in both directions, so a lookup that merely picked a
    // pixel would not pass for bilinear.
    const RGBQUAD bilinear = image.InterpolatedColorAt(2.3f, 1.6f, kPixInterpolateBilinear);
    for (int method : {0, 19, -4, 1000}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(sameQuad(image.InterpolatedColorAt(2.3f, 1.6f, method), bilinear));
    }
    PixImage empty(0);
    // Runs one step past the named range, since 19 is among the unknown methods above; without a
    // picture the method must make no difference.
    for (int method = 0; method <= 19; ++method) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(sameQuad(empty.InterpolatedColorAt(1.0f, 1.0f, method), RGBQUAD{255, 255, 255, 0}));
        EXPECT_TRUE(sameQuad(empty.AreaColorAt(1.0f, 1.0f, 3.0f, 3.0f, method), RGBQUAD{255, 255, 255, 0}));
    }
}

// The direct reading of 24-bit pixels and the per-tap reading through the
// edge rule must agree: a grey 8-bit palette picture holding the same values
// goes the per-tap way everywhere.
TEST(PixInterpolation, DirectAndPerTapReadingAgreeForEveryKernelAndArea)
{
    constexpr int32_t kWidth = 17;
    constexpr int32_t kHeight = 15;
    PixImage trueColour(kWidth, kHeight, 24, 1);
    PixImage palette(kWidth, kHeight, 8, 1);
    // Index v now means grey v, which lets both pictures hold the same colours at different
    // depths.
    palette.FillGreyPalette();
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const BYTE v = static_cast<BYTE>((x * 37 + y * 11 + x * y * 3) % 256);
            trueColour.PutPixelColor(x, y, RGB(v, v, v));
            palette.PutPixelIndex(x, y, v);
        }
    }
    // A mix of inner points, a point exactly on a pixel, points near the edges, and points left
    // of, below and far right of the picture, so the kernels lie fully, partly or not at all
    // inside.
    const float points[][2] = {{8.3f, 7.6f}, {6.0f, 7.0f}, {0.2f, 0.7f}, {16.4f, 13.9f},
                               {-0.6f, 5.5f}, {3.3f, -1.2f}, {40.0f, 3.0f}, {7.7f, 7.1f}};
    for (int method = kPixInterpolateFirst; method <= kPixInterpolateLast; ++method) {
        for (const auto& point : points) {
            SCOPED_TRACE(testing::Message() << "method " << method << " at " << point[0] << "," << point[1]);
            const RGBQUAD direct = trueColour.InterpolatedColorAt(point[0], point[1], method);
            const RGBQUAD perTap = palette.InterpolatedColorAt(point[0], point[1], method);
            // Bilinear runs in 8-bit fixed point on the direct path only.
            const int tolerance = method == kPixInterpolateBilinear ? 1 : 0;
            EXPECT_NEAR(direct.rgbBlue, perTap.rgbBlue, tolerance);
            EXPECT_NEAR(direct.rgbRed, perTap.rgbRed, tolerance);
            EXPECT_EQ(direct.rgbReserved, 0);
        }
    }
    // Centre x and y, then width and height. The last two reach over the border: 0.4 - 1.5 is left
    // of column 0, and 15.5 + 2 is right of column 16.
    const float areas[][4] = {{8.3f, 7.6f, 2.5f, 3.0f}, {8.0f, 7.0f, 2.0f, 2.0f}, {3.1f, 4.9f, 5.5f, 4.25f},
                              {0.4f, 0.4f, 3.0f, 3.0f}, {15.5f, 13.5f, 4.0f, 2.0f}};
    for (const auto& area : areas) {
        SCOPED_TRACE(testing::Message() << "area " << area[2] << "x" << area[3] << " at " << area[0] << ","
                                        << area[1]);
        const RGBQUAD direct = trueColour.AreaColorAt(area[0], area[1], area[2], area[3], kPixInterpolateBicubic);
        const RGBQUAD perPixel = palette.AreaColorAt(area[0], area[1], area[2], area[3], kPixInterpolateBicubic);
        // No tolerance here: areas must agree exactly on both paths, in all four bytes.
        EXPECT_TRUE(sameQuad(direct, perPixel)) << describe(direct) << " " << describe(perPixel);
    }
}

TEST(PixInterpolation, KernelsReadTheAlphaPlaneAsTheFourthByte)
{
    PixImage image(0);
    gradient(image, 8, 8);
    ASSERT_TRUE(image.EnsureAlphaPlane());
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // Alpha rises by 20 per column and blue by 10, so at column 3 the Lanczos checks below
            // expect 60 and 30.
            image.PutAlpha(x, y, static_cast<BYTE>(x * 20));
        }
    }
    // A ramp of 20 per column: 20 x 3.5 halfway between columns 3 and 4.
    EXPECT_EQ(image.InterpolatedColorAt(3.5f, 4.0f, kPixInterpolateBicubic).rgbReserved, 70);
    EXPECT_EQ(image.InterpolatedColorAt(3.5f, 4.0f, kPixInterpolateBilinear).rgbReserved, 70);
    // Single-precision sines leave Lanczos a hair off zero at whole distances.
    EXPECT_NEAR(image.InterpolatedColorAt(3.0f, 4.0f, kPixInterpolateLanczos).rgbBlue, 30, 1);
    EXPECT_NEAR(image.InterpolatedColorAt(3.0f, 4.0f, kPixInterpolateLanczos).rgbReserved, 60, 1);
}

TEST(PixInterpolation, AreaOfTwoByTwoWeighsCentreEdgesAndCornersByCoverage)
{
    // Large enough to keep the area around (10, 10) away from the edges, so the edge rule plays no
    // part.
    PixImage image(21, 21, 24, 1);
    image.FillWithIndex(0);
    image.PutPixelColor(10, 10, RGB(0, 0, 200));  // blue: the centre
    image.PutPixelColor(11, 10, RGB(0, 200, 0));  // green: an edge neighbour
    image.PutPixelColor(9, 11, RGB(200, 0, 0));   // red: a corner
    // The area runs from 9 to 11 in both directions. It covers the centre pixel fully, an edge
    // neighbour by 0.5 and a corner by 0.25, out of 4 in total: 200 / 4 = 50, 200 * 0.5 / 4 = 25
    // and 200 * 0.25 / 4 = 12.5, cut to 12.
    const RGBQUAD color = image.AreaColorAt(10.0f, 10.0f, 2.0f, 2.0f, kPixInterpolateBicubic);
    EXPECT_TRUE(sameQuad(color, RGBQUAD{50, 25, 12, 0})) << describe(color);
}

TEST(PixInterpolation, AreaWiderThanTallAveragesInterpolatedSlices)
{
    PixImage image(0);
    // The area around 0.5 is 2 wide and runs from -0.5 to 1.5, exactly over columns 0 and 1: (0 +
    // 100) / 2 = 50. The 200s must not count.
    greyRow(image, {0, 100, 200, 200});
    // Columns 0 and 1 each cover half of the 2 x 0.5 area.
    EXPECT_EQ(image.AreaColorAt(0.5f, 0.0f, 2.0f, 0.5f, kPixInterpolateBicubic).rgbRed, 50);
    // No side above one pixel: a plain lookup.
    EXPECT_TRUE(sameQuad(image.AreaColorAt(1.3f, 0.0f, 1.0f, 0.5f, kPixInterpolateBicubic),
                         image.InterpolatedColorAt(1.3f, 0.0f, kPixInterpolateBicubic)));
}

// An area reaching left of column 0 and below row 0 covers edge copies of
// the picture there; a flat picture must stay flat, not darken at its edges.
TEST(PixInterpolation, AreaAcrossTheLowerEdgesOfAFlatPictureKeepsItsColour)
{
    PixImage image(6, 6, 24, 1);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            image.PutPixelColor(x, y, RGB(200, 200, 200));
        }
    }
    // The first entry spans -2 to 1 in both directions while the picture begins at -0.5, so half
    // of each side lies outside; counting that part as black would leave 200 / 4 = 50. The second
    // and third have one side under a pixel and cross one border only. The last crosses the upper
    // ends.
    const struct {
        float x, y, w, h;
    } areas[] = {{-0.5f, -0.5f, 3.0f, 3.0f}, {-0.5f, 2.0f, 3.0f, 0.5f}, {2.0f, -0.5f, 0.5f, 3.0f},
                 {-0.25f, -0.25f, 2.5f, 2.5f}, {5.5f, 5.5f, 3.0f, 3.0f}};
    for (const auto& area : areas) {
        SCOPED_TRACE(testing::Message() << area.x << "," << area.y << " " << area.w << "x" << area.h);
        EXPECT_EQ(image.AreaColorAt(area.x, area.y, area.w, area.h, kPixInterpolateBicubic).rgbGreen, 200);
    }
}

struct Intersection {
    FloatRect a;
    FloatRect b;
    FloatRect expected;
};

// The result takes the larger left and top and the smaller right and bottom. Rectangles that only
// touch keep their shared edge, with left equal to right, whereas separate ones give all zeros and
// lose their position.
const Intersection kIntersections[] = {
    {{0, 0, 2, 2}, {1, 1, 3, 3}, {1, 1, 2, 2}},
    {{0, 0, 4, 4}, {1, 1, 2, 2}, {1, 1, 2, 2}},
    {{0, 0, 1, 1}, {1, 0, 2, 1}, {1, 0, 1, 1}},  // touching: an empty but valid edge
    {{0, 0, 1, 1}, {2, 0, 3, 1}, {0, 0, 0, 0}},
    {{0, 0, 1, 1}, {0, 2, 1, 3}, {0, 0, 0, 0}},
};

TEST(PixInterpolation, RectangleIntersections)
{
    for (const Intersection& row : kIntersections) {
        const FloatRect result = row.a.Intersect(row.b);
        EXPECT_FLOAT_EQ(result.left, row.expected.left);
        EXPECT_FLOAT_EQ(result.top, row.expected.top);
        EXPECT_FLOAT_EQ(result.right, row.expected.right);
        EXPECT_FLOAT_EQ(result.bottom, row.expected.bottom);
    }
}

TEST(PixInterpolation, ClampToEdgeMovesOnlyOutsidePoints)
{
    // The picture is 4 x 3, so the last column is 3 and the last row 2. The point (4, 3) is the
    // first one outside in both directions.
    const struct {
        int32_t x, y, expectedX, expectedY;
    } points[] = {{2, 1, 2, 1}, {-3, 1, 0, 1}, {5, -2, 3, 0}, {1, 9, 1, 2}, {4, 3, 3, 2}};
    PixImage image(4, 3, 8, 1);
    for (const auto& point : points) {
        // ClampToEdge changes its arguments in place, so it works on copies of the constant table
        // values.
        int32_t x = point.x;
        int32_t y = point.y;
        image.ClampToEdge(x, y);
        EXPECT_EQ(x, point.expectedX);
        EXPECT_EQ(y, point.expectedY);
    }
    image.FillWithIndex(0);
    image.StorePaletteQuad(0, RGBQUAD{1, 2, 3, 4});
    // (-7, 40) is moved to pixel (0, 2), which has index 0 like the rest; the entry comes back
    // whole, with its fourth byte 4.
    EXPECT_TRUE(sameQuad(image.EdgeColorAt(-7, 40), RGBQUAD{1, 2, 3, 4}));
    PixImage empty(0);
    // An empty picture has no edge pixel to fall back on, so the answer is the same white that the
    // lookups return.
    EXPECT_TRUE(sameQuad(empty.EdgeColorAt(0, 0), RGBQUAD{255, 255, 255, 0}));
}

}  // namespace
