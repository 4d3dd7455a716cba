// The CIE L*a*b* conversion's tables against the sRGB curve they are made
// from. These guard that a page's colours stay those of the curve computed
// for every channel.
#include <gtest/gtest.h>

#include <cmath>

#include "image/tiff/tiff_lab.h"

namespace {

const TiffLabToRgb& lab()
{
    return TiffLabToRgb::Shared();
}

}  // namespace

TEST(PixImageTiffLab, EachLevelStartsWhereTheCurveFirstReachesIt)
{
    for (unsigned level = 1; level < 256; ++level) {
        SCOPED_TRACE(level);
        const double least = lab().LeastValueOf(static_cast<BYTE>(level));
        const double below = std::nextafter(least, 0.0);
        EXPECT_GE(TiffLabToRgb::LevelByCurve(least), level);
        EXPECT_LT(TiffLabToRgb::LevelByCurve(below), level);
        EXPECT_EQ(lab().Level(least), TiffLabToRgb::LevelByCurve(least));
        EXPECT_EQ(lab().Level(below), TiffLabToRgb::LevelByCurve(below));
    }
}

TEST(PixImageTiffLab, NoBucketHoldsTwoLevelStarts)
{
    // A value's level is its bucket's first level or the next one only.
    const auto bucketOf = [](double value) {
        return static_cast<long>(value * TiffLabToRgb::kBucketsPerUnit);
    };
    for (unsigned level = 2; level < 256; ++level) {
        EXPECT_LT(bucketOf(lab().LeastValueOf(static_cast<BYTE>(level - 1))),
                  bucketOf(lab().LeastValueOf(static_cast<BYTE>(level))))
            << "levels " << level - 1 << " and " << level;
    }
}

TEST(PixImageTiffLab, SampleTriplesTakeTheLevelsOfTheCurve)
{
    // Every L* and a* with every seventeenth b* (out-of-gamut colours below 0
    // and above 1 included), and values past both ends of the buckets.
    int differing = 0;
    const auto check = [&differing](double linear) {
        differing += lab().Level(linear) == TiffLabToRgb::LevelByCurve(linear) ? 0 : 1;
    };
    for (unsigned lightness = 0; lightness < 256; ++lightness) {
        for (unsigned a = 0; a < 256; ++a) {
            for (unsigned b = 0; b < 256; b += 17) {
                const TiffLabToRgb::LinearRgb linear =
                    lab().Linear(static_cast<BYTE>(lightness), static_cast<BYTE>(a), static_cast<BYTE>(b));
                check(linear.red);
                check(linear.green);
                check(linear.blue);
            }
        }
    }
    for (const double linear : {-1e300, -1.0, -0.0, 0.0, 1.0, 1.9999999, 2.0, 2.5, 1e300}) {
        check(linear);
    }
    EXPECT_EQ(differing, 0);
}

TEST(PixImageTiffLab, ConvertGivesTheLevelsOfItsLinearValues)
{
    const TiffLabToRgb::LinearRgb linear = lab().Linear(200, 30, 220);
    const RGBQUAD colour = lab().Convert(200, 30, 220);
    EXPECT_EQ(colour.rgbRed, TiffLabToRgb::LevelByCurve(linear.red));
    EXPECT_EQ(colour.rgbGreen, TiffLabToRgb::LevelByCurve(linear.green));
    EXPECT_EQ(colour.rgbBlue, TiffLabToRgb::LevelByCurve(linear.blue));
    // A light, reddish, bluish colour: not grey.
    EXPECT_GT(colour.rgbRed, colour.rgbGreen);
    EXPECT_GT(colour.rgbBlue, colour.rgbGreen);
}
