#pragma once

#include <windows.h>

#include <cstddef>

// CIE L*a*b* samples of a byte each (L* scaled to 0-255, a* and b* signed)
// to sRGB levels under D65. Each channel's level is the sRGB curve of its
// linear value, raised to a power per value by definition; here it is found
// among the least linear values of each level, worked out once from that
// same curve, so that every pixel gives exactly the level the curve gives.
class TiffLabToRgb {
public:
    // Buckets of the linear values 0 to 2, each narrower than the gap
    // between two levels' least values: a value's level is its bucket's
    // first level or the one after. A power of two, so that a value's
    // product with it, which names its bucket, is exact.
    static constexpr size_t kBucketsPerUnit = 4096;
    static constexpr size_t kBuckets = 2 * kBucketsPerUnit;

    // The tables, made on first use.
    static const TiffLabToRgb& Shared();

    // The linear red, green and blue of a sample triple, before the curve.
    struct LinearRgb {
        double red;
        double green;
        double blue;
    };
    LinearRgb Linear(BYTE lightness, BYTE a, BYTE b) const;
    RGBQUAD Convert(BYTE lightness, BYTE a, BYTE b) const;
    // The level of a linear value, as LevelByCurve gives it.
    BYTE Level(double linear) const;
    // The definition: the sRGB curve computed for the value.
    static BYTE LevelByCurve(double linear);
    // The least linear value whose level is `level` or more (1 to 255).
    double LeastValueOf(BYTE level) const { return least_[level]; }

private:
    TiffLabToRgb();

    // least_[0] and least_[256] bound the search: below and above any value.
    double least_[257];
    BYTE bucketStart_[kBuckets + 1];
    // f(Y) of each L* and its cube.
    double lightnessRoot_[256];
    double lightnessCube_[256];
};
