// Weight functions of the interpolation kernels, each of the signed distance
// from the sample point to a tap, the Bessel function behind one of them, and
// the table of kernel methods.
#include "image/core/pix_image.h"
#include "image/core/pix_interpolation.h"
#include "image/core/pix_interpolation_kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Single precision, like the rest of the interpolation arithmetic.
constexpr float kPi = 3.1415927f;

float cubeIfPositive(float base)
{
    return base > 0.0f ? base * base * base : 0.0f;
}

constexpr double kPiDouble = 3.14159265358979323846;
// Beyond this every float is a whole number.
constexpr float kWholeFloats = 8388608.0f;

// sin(pi r) and cos(pi r) for |r| <= 0.5 by their Taylor series; the last
// terms left out are below 4e-8 there.
double sinPiNear(double r)
{
    const double x = kPiDouble * r;
    const double x2 = x * x;
    return x * (1.0 - x2 / 6.0 * (1.0 - x2 / 20.0 * (1.0 - x2 / 42.0 * (1.0 - x2 / 72.0 * (1.0 - x2 / 110.0 *
                                                                                       (1.0 - x2 / 156.0))))));
}

double cosPiNear(double r)
{
    const double x = kPiDouble * r;
    const double x2 = x * x;
    return 1.0 - x2 / 2.0 * (1.0 - x2 / 12.0 * (1.0 - x2 / 30.0 * (1.0 - x2 / 56.0 * (1.0 - x2 / 90.0 *
                                                                                     (1.0 - x2 / 132.0)))));
}

// sin(pi u) and cos(pi u) through the nearest whole number n: the sine is 0
// exactly at whole u, where the kernels put most of their taps, and this
// costs a fraction of the C library's float sine, which the sinc kernels
// call up to 24 times per lookup.
float sinPi(float u)
{
    if (!(std::fabs(u) < kWholeFloats)) {
        return 0.0f;
    }
    const int32_t n = static_cast<int32_t>(u >= 0.0f ? u + 0.5f : u - 0.5f);
    const double value = sinPiNear(static_cast<double>(u) - n);
    return static_cast<float>((n & 1) != 0 ? -value : value);
}

float cosPi(float u)
{
    if (!(std::fabs(u) < kWholeFloats)) {
        return std::cos(kPi * u);
    }
    const int32_t n = static_cast<int32_t>(u >= 0.0f ? u + 0.5f : u - 0.5f);
    const double value = cosPiNear(static_cast<double>(u) - n);
    return static_cast<float>((n & 1) != 0 ? -value : value);
}

float sinc(float u)
{
    if (u == 0.0f) {
        return 1.0f;
    }
    return sinPi(u) / (kPi * u);
}

// k3 |d|^3 + k2 d^2 + k1 |d| + k0: the cubic kernels are one such piece for
// |d| < 1, another for 1 <= |d| < 2, and 0 beyond.
struct CubicPiece {
    float k3;
    float k2;
    float k1;
    float k0;
};

float twoPieceCubic(float d, const CubicPiece& inner, const CubicPiece& outer)
{
    const float ad = std::fabs(d);
    if (ad >= 2.0f) {
        return 0.0f;
    }
    const CubicPiece& piece = ad < 1.0f ? inner : outer;
    const float d2 = d * d;
    return piece.k3 * ad * d2 + piece.k2 * d2 + piece.k1 * ad + piece.k0;
}

// J1 below 8 by its power series: the terms stay under 100 there, so double
// precision keeps far more than the single precision the kernels need, and
// the sum can stop once a term no longer moves its ninth digit. The divisors
// k (k + 1) come from a table: the Bessel kernel evaluates this eight times
// per lookup.
constexpr int kSeriesTerms = 40;

struct SeriesDivisors {
    double inverse[kSeriesTerms];
    constexpr SeriesDivisors() : inverse()
    {
        for (int k = 1; k < kSeriesTerms; ++k) {
            inverse[k] = 1.0 / (static_cast<double>(k) * static_cast<double>(k + 1));
        }
    }
};

constexpr SeriesDivisors kSeriesDivisors;

double besselJ1Series(double x)
{
    const double half = x / 2.0;
    const double halfSquared = half * half;
    double term = half;
    double sum = term;
    for (int k = 1; k < kSeriesTerms; ++k) {
        term *= -halfSquared * kSeriesDivisors.inverse[k];
        sum += term;
        if (std::fabs(term) < 1e-10 * std::fabs(sum)) {
            break;
        }
    }
    return sum;
}

// J1 from 8 on by Hankel's asymptotic expansion; its terms shrink until
// k is about 2x, far past the eight used here.
double besselJ1Asymptotic(double x)
{
    constexpr double kMu = 4.0;  // 4 x order^2
    double coefficient = 1.0;    // a_k(1) / x^k
    double p = 1.0;
    double q = 0.0;
    for (int k = 1; k <= 8; ++k) {
        const double odd = 2.0 * k - 1.0;
        coefficient *= (kMu - odd * odd) / (8.0 * k * x);
        // a_k / x^k goes to Q for odd k and to P for even k, with signs
        // alternating within each series.
        const double sign = ((k / 2) % 2 == 0) ? 1.0 : -1.0;
        if (k % 2 == 1) {
            q += sign * coefficient;
        } else {
            p += sign * coefficient;
        }
    }
    const double pi = 3.14159265358979323846;
    const double chi = x - 0.75 * pi;
    return std::sqrt(2.0 / (pi * x)) * (p * std::cos(chi) - q * std::sin(chi));
}

float weightBicubic(float d)
{
    return PixImage::WeightCubic(d, -0.5f);
}

float weightLanczos(float d)
{
    return PixImage::WeightWindowedSinc(d, 6.0f);
}

float weightBox(float d)
{
    return (d >= -0.5f && d < 0.5f) ? 1.0f : 0.0f;
}

float weightBlackman(float d)
{
    return 0.42f + 0.5f * cosPi(d) + 0.08f * cosPi(2.0f * d);
}

float weightBessel(float d)
{
    constexpr float kQuarterPi = 3.1415927f / 4.0f;
    if (d == 0.0f) {
        return kQuarterPi;
    }
    return static_cast<float>(PixImage::BesselJ1(3.1415927f * d)) / (2.0f * d);
}

// e^y for -745 < y <= 0 as 2^n e^r with |r| <= ln 2 / 2 and a Taylor
// series for e^r (terms left out below 1e-9): the C library's exp costs
// several times the rest of a Gaussian lookup here.
double expNonPositive(double y)
{
    constexpr double kLn2 = 0.69314718055994530942;
    if (!(y > -708.0)) {
        return 0.0;
    }
    const int n = static_cast<int>(y / kLn2 - 0.5);  // rounds to nearest for y <= 0
    const double r = y - n * kLn2;
    // Horner's scheme for 1 + r (1 + r/2 (1 + r/3 (... (1 + r/8)))).
    constexpr double kInverse[] = {1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7, 1.0 / 8};
    double series = 1.0;
    for (int k = 7; k >= 0; --k) {
        series = 1.0 + r * kInverse[k] * series;
    }
    // 2^n assembled from its exponent bits; n >= -1022 for y > -708.
    const uint64_t bits = static_cast<uint64_t>(n + 1023) << 52;
    double scale = 0.0;
    std::memcpy(&scale, &bits, sizeof(scale));
    return series * scale;
}

float weightGaussian(float d)
{
    constexpr float kSqrtTwoOverPi = 0.797885f;
    return static_cast<float>(expNonPositive(-2.0 * d * d)) * kSqrtTwoOverPi;
}

float weightPower(float d)
{
    return std::fabs(d) <= 1.0f ? 1.0f - d * d : 0.0f;
}

}  // namespace

float PixImage::WeightCubicSpline(float d)
{
    if (d > 2.0f) {
        return 0.0f;
    }
    return (cubeIfPositive(d + 2.0f) - 4.0f * cubeIfPositive(d + 1.0f) + 6.0f * cubeIfPositive(d) -
            4.0f * cubeIfPositive(d - 1.0f)) /
           6.0f;
}

float PixImage::WeightCubicSharp(float d)
{
    return twoPieceCubic(d, {1.0f, -2.0f, 0.0f, 1.0f}, {-1.0f, 5.0f, -8.0f, 4.0f});
}

float PixImage::WeightCubic(float d, float a)
{
    return twoPieceCubic(d, {a + 2.0f, -(a + 3.0f), 0.0f, 1.0f}, {a, -5.0f * a, 8.0f * a, -4.0f * a});
}

float PixImage::WeightWindowedSinc(float d, float radius)
{
    if (d == 0.0f) {
        return 1.0f;
    }
    if (std::fabs(d) > radius) {
        return 0.0f;
    }
    return sinc(d) * sinc(d / radius);
}

float PixImage::WeightSmoothStep(float d)
{
    const float ad = std::fabs(d);
    return ad < 1.0f ? (2.0f * ad - 3.0f) * d * d + 1.0f : 0.0f;
}

float PixImage::WeightSmoothStep92(float d)
{
    const float ad = std::fabs(d);
    return ad < 1.0f ? 1.0f + 0.92f * (2.0f * ad - 3.0f) * d * d : 0.0f;
}

float PixImage::WeightHannSinc(float d)
{
    if (d == 0.0f) {
        return 1.0f;
    }
    if (std::fabs(d) > 1.0f) {
        return 0.0f;
    }
    return (0.5f * cosPi(d) + 0.5f) * sinc(d);
}

float PixImage::WeightSinc(float d)
{
    return sinc(d);
}

float PixImage::WeightQuadraticSpline(float d)
{
    const float ad = std::fabs(d);
    if (ad < 0.5f) {
        return 0.75f - d * d;
    }
    if (ad < 1.5f) {
        const float t = ad - 1.5f;
        return 0.5f * t * t;
    }
    return 0.0f;
}

float PixImage::WeightMitchellNetravali(float d)
{
    // B = C = 1/3, in the constants' single-precision spelling.
    return twoPieceCubic(d, {1.1666666f, -2.0f, 0.0f, 0.8888889f}, {-0.38888887f, 2.0f, -3.3333333f, 1.7777778f});
}

float PixImage::WeightCatmullRom(float d)
{
    return twoPieceCubic(d, {1.5f, -2.5f, 0.0f, 1.0f}, {-0.5f, 2.5f, -4.0f, 2.0f});
}

double PixImage::BesselJ1(double x)
{
    const double ax = std::fabs(x);
    const double value = ax < 8.0 ? besselJ1Series(ax) : besselJ1Asymptotic(ax);
    return x < 0.0 ? -value : value;
}

namespace pix_kernels {

WeightFunction weightFor(int method)
{
    switch (method) {
    case kPixInterpolateCubicSpline: return &PixImage::WeightCubicSpline;
    case kPixInterpolateCubicSharp: return &PixImage::WeightCubicSharp;
    case kPixInterpolateBicubic: return &weightBicubic;
    case kPixInterpolateLanczos: return &weightLanczos;
    case kPixInterpolateBox: return &weightBox;
    case kPixInterpolateSmoothStep: return &PixImage::WeightSmoothStep;
    case kPixInterpolateSmoothStep92: return &PixImage::WeightSmoothStep92;
    case kPixInterpolateSinc: return &PixImage::WeightSinc;
    case kPixInterpolateBlackman: return &weightBlackman;
    case kPixInterpolateBessel: return &weightBessel;
    case kPixInterpolateGaussian: return &weightGaussian;
    case kPixInterpolateQuadraticSpline: return &PixImage::WeightQuadraticSpline;
    case kPixInterpolateMitchellNetravali: return &PixImage::WeightMitchellNetravali;
    case kPixInterpolateCatmullRom: return &PixImage::WeightCatmullRom;
    case kPixInterpolateHannSinc: return &PixImage::WeightHannSinc;
    case kPixInterpolatePower: return &weightPower;
    default: return nullptr;
    }
}

int32_t reachOf(int method)
{
    return method == kPixInterpolateLanczos ? 6 : 2;
}

}  // namespace pix_kernels
