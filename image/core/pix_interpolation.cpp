// Colour of a picture at a non-integer point, by kernel, and the average
// colour of a rectangle for shrinking. Points outside the picture take the
// colour of the nearest edge pixel.
#include "image/core/pix_interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/core/pix_image.h"
#include "image/core/pix_interpolation_kernels.h"

namespace {

// Far beyond any picture; keeps the float-to-int conversions defined.
constexpr float kCoordinateLimit = 1.0e9f;

// Converting a float beyond the int32_t range is undefined. The limit of 1.0e9 fits, and it leaves
// room for adding a few taps to the result without overflow.
float limitCoordinate(float value)
{
    if (!(value > -kCoordinateLimit)) {  // also NaN
        return -kCoordinateLimit;
    }
    return std::min(value, kCoordinateLimit);
}

// Truncates toward zero, then steps down for negative values: -1.0 gives -2.
int32_t floorCoordinate(float value)
{
    const int32_t truncated = static_cast<int32_t>(limitCoordinate(value));
    // -0.25 truncates to 0 and becomes -1. Since whole negative numbers step down as well, the
    // fraction measured from the result can reach 1.0 instead of staying below it.
    return value < 0.0f ? truncated - 1 : truncated;
}

// The mathematical floor: -1.0 gives -1.
int32_t roundDown(float value)
{
    const float limited = limitCoordinate(value);
    const int32_t truncated = static_cast<int32_t>(limited);
    return limited < static_cast<float>(truncated) ? truncated - 1 : truncated;
}

int32_t truncateCoordinate(float value)
{
    return static_cast<int32_t>(limitCoordinate(value));
}

// Weights such as bicubic ones can be negative, so a sum can fall outside 0 to 255 and is cut back
// here. NaN fails the first test and gives 0; a fraction is dropped, so 254.9 gives 254.
BYTE clampToByte(float value)
{
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 255.0f ? 255 : static_cast<BYTE>(value);
}

struct ChannelSums {
    float blue = 0.0f;
    float green = 0.0f;
    float red = 0.0f;
    float fourth = 0.0f;

    void add(const RGBQUAD& color, float weight)
    {
        blue += weight * color.rgbBlue;
        green += weight * color.rgbGreen;
        red += weight * color.rgbRed;
        fourth += weight * color.rgbReserved;
    }

    void add(const ChannelSums& other, float weight)
    {
        blue += weight * other.blue;
        green += weight * other.green;
        red += weight * other.red;
        fourth += weight * other.fourth;
    }

    // The kernels rely on weights that add up to about 1 and pass no divisor; the area average
    // passes the area size.
    RGBQUAD toColor(float divisor = 1.0f) const
    {
        return RGBQUAD{clampToByte(blue / divisor), clampToByte(green / divisor), clampToByte(red / divisor),
                       clampToByte(fourth / divisor)};
    }
};

// Size of the two weight arrays in kernelColor. The tap count is twice the reach, so a kernel with
// a reach above 6 would write past them.
constexpr int32_t kMaxTaps = 12;

// Treats the kernel as a product of a column and a row weight: each row is summed with the column
// weights, then that sum is added with its row weight. A method without a weight function must not
// come here; InterpolatedColorAt sends those to bilinearColor.
RGBQUAD kernelColor(const PixImage& image, float x, float y, int method)
{
    const pix_kernels::WeightFunction weight = pix_kernels::weightFor(method);
    const int32_t reach = pix_kernels::reachOf(method);
    const int32_t taps = 2 * reach;
    const int32_t width = image.Width();
    const int32_t height = image.Height();

    int32_t x0 = floorCoordinate(x);
    int32_t y0 = floorCoordinate(y);
    // True when the whole window misses the picture on some side. The point then moves to the
    // nearest edge, and the window is laid out again from there.
    if (x0 + reach < 0 || x0 - (reach - 1) >= width || y0 + reach < 0 || y0 - (reach - 1) >= height) {
        x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
        y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
        x0 = floorCoordinate(x);
        y0 = floorCoordinate(y);
    }
    // The window runs from reach - 1 columns left of x0 to reach columns right of it: with a reach
    // of 2 and x = 5.3, columns 4 to 7.
    const int32_t firstColumn = x0 - (reach - 1);
    const int32_t firstRow = y0 - (reach - 1);

    float columnWeights[kMaxTaps];
    float rowWeights[kMaxTaps];
    for (int32_t i = 0; i < taps; ++i) {
        columnWeights[i] = weight(static_cast<float>(firstColumn + i) - x);
        rowWeights[i] = weight(static_cast<float>(firstRow + i) - y);
    }

    ChannelSums sums;
    // Without a palette the rows are read as three bytes per pixel, which needs the whole window
    // inside. One tap beyond the border sends the whole window through EdgeColorAt, which repeats
    // the edge pixels.
    const bool direct = image.PaletteSize() == 0 && firstColumn >= 0 && firstRow >= 0 &&
                        firstColumn + taps <= width && firstRow + taps <= height;
    if (direct) {
        const BYTE* alpha = image.AlphaPlane();
        for (int32_t j = 0; j < taps; ++j) {
            const int32_t row = firstRow + j;
            const BYTE* pixel = image.RowAddress(row) + static_cast<size_t>(firstColumn) * 3;
            const BYTE* alphaRow =
                alpha != nullptr ? alpha + static_cast<size_t>(row) * width + firstColumn : nullptr;
            ChannelSums line;
            for (int32_t i = 0; i < taps; ++i, pixel += 3) {
                const float w = columnWeights[i];
                line.blue += w * pixel[0];
                line.green += w * pixel[1];
                line.red += w * pixel[2];
                if (alphaRow != nullptr) {
                    line.fourth += w * alphaRow[i];
                }
            }
            sums.add(line, rowWeights[j]);
        }
    } else {
        for (int32_t j = 0; j < taps; ++j) {
            ChannelSums line;
            for (int32_t i = 0; i < taps; ++i) {
                line.add(image.EdgeColorAt(firstColumn + i, firstRow + j), columnWeights[i]);
            }
            sums.add(line, rowWeights[j]);
        }
    }
    return sums.toColor();
}

RGBQUAD bilinearColor(const PixImage& image, float x, float y)
{
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    int32_t x0 = floorCoordinate(x);
    int32_t y0 = floorCoordinate(y);
    // An x0 or y0 of -1 is still let through: the point lies less than a pixel outside and blends
    // an edge pixel with its own repeat. Farther out, the point is clamped first.
    if (x0 < -1 || x0 >= width || y0 < -1 || y0 >= height) {
        x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
        y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
        x0 = floorCoordinate(x);
        y0 = floorCoordinate(y);
    }
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);

    if (x0 >= 0 && x0 + 1 < width && y0 >= 0 && y0 + 1 < height && image.PaletteSize() == 0) {
        // 8-bit fixed point; every product and sum fits 16 bits (at most 255 x 256).
        const uint16_t ix = static_cast<uint16_t>(fx * 256.0f);
        const uint16_t iy = static_cast<uint16_t>(fy * 256.0f);
        const uint16_t w11 = static_cast<uint16_t>((ix * iy) >> 8);
        const uint16_t w10 = static_cast<uint16_t>(ix - w11);
        const uint16_t w01 = static_cast<uint16_t>(iy - w11);
        // Found by subtraction, so the four weights add up to exactly 256 and an even area keeps
        // its colour. For fx 0.5 and fy 0.25: ix 128, iy 64, w11 32, w10 96, w01 32, w00 96.
        const uint16_t w00 = static_cast<uint16_t>(256 - ix - w01);
        const BYTE* p00 = image.RowAddress(y0) + static_cast<size_t>(x0) * 3;
        const BYTE* p01 = image.RowAddress(y0 + 1) + static_cast<size_t>(x0) * 3;
        const BYTE* p10 = p00 + 3;
        const BYTE* p11 = p01 + 3;
        auto mix = [&](BYTE a00, BYTE a10, BYTE a01, BYTE a11) {
            return static_cast<BYTE>(
                static_cast<uint16_t>(a00 * w00 + a10 * w10 + a01 * w01 + a11 * w11) >> 8);
        };
        RGBQUAD color{mix(p00[0], p10[0], p01[0], p11[0]), mix(p00[1], p10[1], p01[1], p11[1]),
                      mix(p00[2], p10[2], p01[2], p11[2]), 0};
        if (const BYTE* alpha = image.AlphaPlane()) {
            const BYTE* a0 = alpha + static_cast<size_t>(y0) * width + x0;
            const BYTE* a1 = a0 + width;
            color.rgbReserved = mix(a0[0], a0[1], a1[0], a1[1]);
        }
        return color;
    }

    const float w00 = (1.0f - fx) * (1.0f - fy);
    const float w10 = fx * (1.0f - fy);
    const float w01 = (1.0f - fx) * fy;
    const float w11 = fx * fy;
    const RGBQUAD c00 = image.EdgeColorAt(x0, y0);
    const RGBQUAD c10 = image.EdgeColorAt(x0 + 1, y0);
    const RGBQUAD c01 = image.EdgeColorAt(x0, y0 + 1);
    const RGBQUAD c11 = image.EdgeColorAt(x0 + 1, y0 + 1);
    auto mix = [&](BYTE RGBQUAD::*channel) {
        return static_cast<BYTE>(c00.*channel * w00 + c10.*channel * w10 + c01.*channel * w01 +
                                 c11.*channel * w11);
    };
    return RGBQUAD{mix(&RGBQUAD::rgbBlue), mix(&RGBQUAD::rgbGreen), mix(&RGBQUAD::rgbRed),
                   mix(&RGBQUAD::rgbReserved)};
}

// The pixels an area covers, with the covered width of its first and last
// column and height of its first and last row.
struct AreaEdges {
    // First and last pixel, both included. sumArea needs xs < xe and ys < ye, since otherwise one
    // pixel would be added as two corners; an area over one pixel wide and high meets this.
    int32_t xs;
    int32_t ys;
    int32_t xe;
    int32_t ye;
    float leftWidth;
    float topHeight;
    float rightWidth;
    float bottomHeight;
};

// Corners, then edges, then the inside, each pixel weighed by its coverage.
template <typename Reader>
void sumArea(ChannelSums& sums, const AreaEdges& a, const Reader& colorAt)
{
    sums.add(colorAt(a.xs, a.ys), a.leftWidth * a.topHeight);
    sums.add(colorAt(a.xe, a.ys), a.rightWidth * a.topHeight);
    sums.add(colorAt(a.xs, a.ye), a.leftWidth * a.bottomHeight);
    sums.add(colorAt(a.xe, a.ye), a.rightWidth * a.bottomHeight);
    for (int32_t i = a.xs + 1; i < a.xe; ++i) {
        sums.add(colorAt(i, a.ys), a.topHeight);
        sums.add(colorAt(i, a.ye), a.bottomHeight);
    }
    for (int32_t j = a.ys + 1; j < a.ye; ++j) {
        sums.add(colorAt(a.xs, j), a.leftWidth);
        sums.add(colorAt(a.xe, j), a.rightWidth);
        for (int32_t i = a.xs + 1; i < a.xe; ++i) {
            sums.add(colorAt(i, j), 1.0f);
        }
    }
}

// Reads 24-bit pixels and their alpha (0 without a plane) of an area that
// lies wholly inside the picture, as the edge rule would, without its checks.
struct DirectReader {
    const BYTE* pixels;
    uint32_t stride;
    const BYTE* alpha;
    int32_t width;

    RGBQUAD operator()(int32_t i, int32_t j) const
    {
        const BYTE* pixel = pixels + static_cast<size_t>(j) * stride + static_cast<size_t>(i) * 3;
        const BYTE fourth = alpha != nullptr ? alpha[static_cast<size_t>(j) * width + i] : 0;
        return RGBQUAD{pixel[0], pixel[1], pixel[2], fourth};
    }
};

// A pixel's centre is at its whole coordinates, so pixel 0 spans -0.5 to 0.5. This is why
// AreaColorAt adds 0.5 before rounding down.
FloatRect pixelSquare(int32_t i, int32_t j)
{
    return FloatRect{static_cast<float>(i) - 0.5f, static_cast<float>(j) - 0.5f, static_cast<float>(i) + 0.5f,
                     static_cast<float>(j) + 0.5f};
}

}  // namespace

FloatRect FloatRect::Intersect(const FloatRect& other) const
{
    FloatRect result{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                     std::min(bottom, other.bottom)};
    // Rectangles that miss each other give zeros, not a negative size; ones that merely touch give
    // a zero width or height.
    if (result.left > result.right || result.top > result.bottom) {
        return FloatRect{0.0f, 0.0f, 0.0f, 0.0f};
    }
    return result;
}

void PixImage::ClampToEdge(int32_t& x, int32_t& y) const
{
    if (IsInside(x, y)) {
        return;
    }
    x = std::max<int32_t>(0, std::min<int32_t>(x, header_.biWidth - 1));
    y = std::max<int32_t>(0, std::min<int32_t>(y, header_.biHeight - 1));
}

// Takes any coordinates: clamping first is what allows the unchecked read. Without a picture the
// colour is white with a fourth byte of 0.
RGBQUAD PixImage::EdgeColorAt(int32_t x, int32_t y) const
{
    if (dib_ == nullptr) {
        return RGBQUAD{255, 255, 255, 0};
    }
    ClampToEdge(x, y);
    return ColorAtUnchecked(x, y);
}

RGBQUAD PixImage::InterpolatedColorAt(float x, float y, int method) const
{
    if (dib_ == nullptr) {
        return RGBQUAD{255, 255, 255, 0};
    }
    if (method == kPixInterpolateNearest) {
        return EdgeColorAt(truncateCoordinate(x + 0.5f), truncateCoordinate(y + 0.5f));
    }
    if (pix_kernels::weightFor(method) == nullptr) {
        return bilinearColor(*this, x, y);
    }
    return kernelColor(*this, x, y, method);
}

// Averages the source over a width x height rectangle centred on (x, y), in source pixels;
// ResizeTo passes its scales as the size. An area no larger than a pixel on both axes is merely
// interpolated, as is one whose size is zero or NaN.
RGBQUAD PixImage::AreaColorAt(float x, float y, float width, float height, int method) const
{
    const FloatRect area{x - width / 2.0f, y - height / 2.0f, x + width / 2.0f, y + height / 2.0f};
    const float areaSize = area.Height() * area.Width();
    if ((width <= 1.0f && height <= 1.0f) || !(areaSize > 0.0f)) {
        return InterpolatedColorAt(x, y, method);
    }
    // The pixel whose square holds each edge of the area. Rounding down (not
    // toward zero) keeps the squares right left of and below column and row 0,
    // where an area near the edge begins; truncation would skip a part of it
    // and darken the result there.
    const int32_t xs = roundDown(area.left + 0.5f);
    const int32_t ys = roundDown(area.top + 0.5f);
    const int32_t xe = roundDown(area.right + 0.5f);
    const int32_t ye = roundDown(area.bottom + 0.5f);

    ChannelSums sums;
    if (width > 1.0f && height > 1.0f) {
        // With a scale of 2.5, column 0 has its centre at 0.75 and covers -0.5 to 2.0: xs 0, xe 2,
        // leftWidth 1.0, rightWidth 0.5, and a full column between, 2.5 in all.
        const FloatRect first = area.Intersect(pixelSquare(xs, ys));
        const FloatRect last = area.Intersect(pixelSquare(xe, ye));
        const float leftWidth = first.Width();
        const float topHeight = first.Height();
        const float rightWidth = last.Width();
        const float bottomHeight = last.Height();

        const AreaEdges edges{xs, ys, xe, ye, leftWidth, topHeight, rightWidth, bottomHeight};
        // The last area can reach one pixel past the picture with no coverage: 12 columns shrunk
        // to 4 end at 11.5, giving xe 12 and a rightWidth of 0. Such areas take the edge lookup.
        if (header_.biClrUsed == 0 && xs >= 0 && ys >= 0 && xe < header_.biWidth && ye < header_.biHeight) {
            sumArea(sums, edges, DirectReader{info_.pixelData, info_.rowStride, alpha_, header_.biWidth});
        } else {
            sumArea(sums, edges, [this](int32_t i, int32_t j) { return EdgeColorAt(i, j); });
        }
    } else {
        // One axis here is at most a pixel long, so the area may lie within a single row or
        // column, which sumArea would count twice. Each overlap is instead interpolated at its
        // centre and weighed by its size.
        for (int32_t j = ys; j <= ye; ++j) {
            for (int32_t i = xs; i <= xe; ++i) {
                const FloatRect part = area.Intersect(pixelSquare(i, j));
                const float partSize = part.Width() * part.Height();
                if (partSize <= 0.0f) {
                    continue;
                }
                const float centreX = (part.left + part.right) / 2.0f;
                const float centreY = (part.top + part.bottom) / 2.0f;
                sums.add(InterpolatedColorAt(centreX, centreY, method), partSize);
            }
        }
    }
    return sums.toColor(areaSize);
}
