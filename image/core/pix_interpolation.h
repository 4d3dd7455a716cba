#pragma once

// Method numbers of PixImage::InterpolatedColorAt and PixImage::AreaColorAt,
// and the float rectangle of area sampling. Any other number acts as bilinear.
constexpr int kPixInterpolateNearest = 1;
constexpr int kPixInterpolateBilinear = 2;
constexpr int kPixInterpolateCubicSpline = 3;
constexpr int kPixInterpolateCubicSharp = 4;
constexpr int kPixInterpolateBicubic = 5;
constexpr int kPixInterpolateLanczos = 6;
constexpr int kPixInterpolateBox = 7;
constexpr int kPixInterpolateSmoothStep = 8;
constexpr int kPixInterpolateSmoothStep92 = 9;
constexpr int kPixInterpolateSinc = 10;
constexpr int kPixInterpolateBlackman = 11;
constexpr int kPixInterpolateBessel = 12;
constexpr int kPixInterpolateGaussian = 13;
constexpr int kPixInterpolateQuadraticSpline = 14;
constexpr int kPixInterpolateMitchellNetravali = 15;
constexpr int kPixInterpolateCatmullRom = 16;
constexpr int kPixInterpolateHannSinc = 17;
constexpr int kPixInterpolatePower = 18;
constexpr int kPixInterpolateFirst = kPixInterpolateNearest;
constexpr int kPixInterpolateLast = kPixInterpolatePower;

// Top is the smaller y. An intersection that is empty on either axis is all zeros.
struct FloatRect {
    float left;
    float top;
    float right;
    float bottom;

    FloatRect Intersect(const FloatRect& other) const;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};
