/*
 * Turns L*a*b* bytes into sRGB pixels, with table lookups in place of the curve's power. The
 * constructor finds each level's least linear value by searching LevelByCurve, then derives the
 * first level of every bucket from those values, so the two steps must keep that order. Convert
 * computes the linear channels and passes each through Level, which needs a bucket lookup and one
 * comparison.
 */
#include "image/tiff/tiff_lab.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Non-negative doubles order as their bit patterns do: the search walks the
// patterns, so it ends on the very double where a level starts.
uint64_t bitsOf(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double valueOf(uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The top of the buckets, above every level's least value: 2 gives 255
// (1 gives 254, as 1.055 and 0.055 round).
constexpr double kBucketsEnd = 2.0;

}  // namespace

BYTE TiffLabToRgb::LevelByCurve(double linear)
{
    const double encoded = linear > 0.00304 ? 1.055 * std::pow(linear, 0.41667) - 0.055 : 12.92 * linear;
    const double scaled = encoded * 255.0;
    if (scaled <= 0) {
        return 0;
    }
    return scaled >= 255 ? 255 : static_cast<BYTE>(scaled);
}

const TiffLabToRgb& TiffLabToRgb::Shared()
{
    static const TiffLabToRgb tables;
    return tables;
}

TiffLabToRgb::TiffLabToRgb()
{
    least_[0] = -std::numeric_limits<double>::infinity();
    // The infinity past level 255 stops the bucket loop below and keeps Level from stepping beyond
    // 255.
    least_[256] = std::numeric_limits<double>::infinity();
    for (unsigned level = 1; level < 256; ++level) {
        uint64_t below = bitsOf(0.0);
        uint64_t reaching = bitsOf(kBucketsEnd);
        // `below` always gives less than the level and `reaching` at least the level; once their
        // patterns are neighbours, `reaching` is the least such double. This relies on the curve
        // never falling.
        while (reaching - below > 1) {
            const uint64_t middle = below + (reaching - below) / 2;
            if (LevelByCurve(valueOf(middle)) >= level) {
                reaching = middle;
            } else {
                below = middle;
            }
        }
        least_[level] = valueOf(reaching);
    }
    unsigned level = 0;
    // There is one entry more than there are buckets, for a value clamped to 2, whose index is
    // 8192. Bucket starts only rise, so `level` carries on from the previous bucket.
    for (size_t bucket = 0; bucket <= kBuckets; ++bucket) {
        const double start = static_cast<double>(bucket) / kBucketsPerUnit;
        while (least_[level + 1] <= start) {
            ++level;
        }
        bucketStart_[bucket] = static_cast<BYTE>(level);
    }
    for (unsigned lightness = 0; lightness < 256; ++lightness) {
        lightnessRoot_[lightness] = (lightness / 2.55 + 16) / 116;
        lightnessCube_[lightness] = lightnessRoot_[lightness] * lightnessRoot_[lightness] * lightnessRoot_[lightness];
    }
}

BYTE TiffLabToRgb::Level(double linear) const
{
    // Below 0 every value is black and from 2 on white, as their buckets'
    // ends are.
    const double positive = linear > 0.0 ? linear : 0.0;
    const double clamped = positive < kBucketsEnd ? positive : kBucketsEnd;
    const unsigned start = bucketStart_[static_cast<int>(clamped * kBucketsPerUnit)];
    // For 0.0007 the bucket is 2, which starts at level 1; the value is past level 2's least,
    // about 0.000607, so the result is 2.
    return static_cast<BYTE>(start + (clamped >= least_[start + 1] ? 1 : 0));
}

TiffLabToRgb::LinearRgb TiffLabToRgb::Linear(BYTE lightness, BYTE a, BYTE b) const
{
    const double fy = lightnessRoot_[lightness];
    // The cast makes a byte of 255 count as -1. The factors are the 1/500 and 1/200 of the L*a*b*
    // definition.
    const double fx = fy + static_cast<signed char>(a) * 0.002;
    const double fz = fy - static_cast<signed char>(b) * 0.005;
    const double cx = fx * fx * fx * 0.95047;
    const double cy = lightnessCube_[lightness];
    const double cz = fz * fz * fz * 1.0883;
    return LinearRgb{3.240479 * cx - 1.53715 * cy - 0.498535 * cz, -0.969256 * cx + 1.875992 * cy + 0.041556 * cz,
                     0.055648 * cx - 0.204043 * cy + 1.057311 * cz};
}

RGBQUAD TiffLabToRgb::Convert(BYTE lightness, BYTE a, BYTE b) const
{
    const LinearRgb linear = Linear(lightness, a, b);
    return RGBQUAD{Level(linear.blue), Level(linear.green), Level(linear.red), 0};
}
