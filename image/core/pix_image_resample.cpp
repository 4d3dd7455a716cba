// Resampling to another size: bicubic lookups when growing, area averages
// when shrinking on either axis.
#include <cstdlib>
#include <vector>

#include "image/core/pix_derived_image.h"
#include "image/core/pix_image.h"
#include "image/core/pix_interpolation.h"

namespace {

// Builds a picture of another size in a separate image and hands its buffers to the target as the
// last step, so a failed allocation leaves the source pixels as they were. Each new pixel centre
// is mapped back to a point in the source, which is then read in one of three ways: area average,
// interpolation stored through PutPixelQuad, or interpolation written straight into three-byte
// pixels. Alpha comes with the colour, then a nearest lookup replaces it for the first two ways.
constexpr int kResampleMethod = kPixInterpolateBicubic;

}  // namespace

bool PixImage::ResizeTo(int32_t newWidth, int32_t newHeight, PixImage* output)
{
    if (newWidth <= 0 || newHeight <= 0 || dib_ == nullptr) {
        return false;
    }
    // A null output means in place from here on, so passing the picture itself takes the same
    // path.
    if (output == this) {
        output = nullptr;
    }
    if (newWidth == header_.biWidth && newHeight == header_.biHeight) {
        return output == nullptr || output->CopyFromImage(*this, true, true, true);
    }

    const float xScale = static_cast<float>(header_.biWidth) / static_cast<float>(newWidth);
    const float yScale = static_cast<float>(header_.biHeight) / static_cast<float>(newHeight);
    PixImage resized;
    if (!pix_derived::createLike(*this, resized, newWidth, newHeight, header_.biBitCount)) {
        SetLastError(resized.LastError());
        return false;
    }
    if (alpha_ != nullptr && !resized.EnsureAlphaPlane()) {
        return false;
    }

    // One shrinking axis is enough for the averaging path; AreaColorAt copes with the other axis
    // growing.
    const bool shrinking = xScale > 1.0f || yScale > 1.0f;
    const bool paletted = header_.biClrUsed != 0;
    std::vector<float> sourceColumns(static_cast<size_t>(newWidth));
    for (int32_t x = 0; x < newWidth; ++x) {
        // Maps pixel centres, not corners. Halving the width gives 0.5 for x = 0, midway between
        // source columns 0 and 1; doubling it gives -0.25, left of column 0, where the edge colour
        // applies.
        sourceColumns[static_cast<size_t>(x)] = (static_cast<float>(x) + 0.5f) * xScale - 0.5f;
    }

    for (int32_t y = 0; y < newHeight; ++y) {
        if (!pix_derived::continueRows(info_, y, newHeight)) {
            break;
        }
        const float sourceY = (static_cast<float>(y) + 0.5f) * yScale - 0.5f;
        if (shrinking) {
            for (int32_t x = 0; x < newWidth; ++x) {
                resized.PutPixelQuad(
                    x, y, AreaColorAt(sourceColumns[static_cast<size_t>(x)], sourceY, xScale, yScale, kResampleMethod),
                    true);
            }
        } else if (paletted) {
            for (int32_t x = 0; x < newWidth; ++x) {
                resized.PutPixelQuad(
                    x, y, InterpolatedColorAt(sourceColumns[static_cast<size_t>(x)], sourceY, kResampleMethod), true);
            }
        } else {
            BYTE* pixel = resized.RowAddress(y);
            BYTE* alphaRow = resized.alpha_ != nullptr ? resized.alpha_ + static_cast<size_t>(y) * newWidth : nullptr;
            for (int32_t x = 0; x < newWidth; ++x, pixel += 3) {
                const RGBQUAD color = InterpolatedColorAt(sourceColumns[static_cast<size_t>(x)], sourceY, kResampleMethod);
                pixel[0] = color.rgbBlue;
                pixel[1] = color.rgbGreen;
                pixel[2] = color.rgbRed;
                if (alphaRow != nullptr) {
                    alphaRow[x] = color.rgbReserved;
                }
            }
        }
    }

    // Interpolated palette alpha and area-averaged alpha would blur a mask's
    // hard edges: those results take the alpha of the nearest source pixel.
    if ((shrinking || paletted) && alpha_ != nullptr) {
        for (int32_t y = 0; y < newHeight; ++y) {
            // Truncation picks the source row: with yScale 2.0, new row 3 reads row 6. The loop
            // overwrites the alpha that PutPixelQuad was given above.
            const int32_t sourceY = static_cast<int32_t>(static_cast<float>(y) * yScale);
            for (int32_t x = 0; x < newWidth; ++x) {
                resized.alpha_[static_cast<size_t>(y) * newWidth + x] =
                    AlphaAt(static_cast<int32_t>(static_cast<float>(x) * xScale), sourceY);
            }
        }
    }

    resized.info_.progress = info_.progress;
    PixImage& target = output != nullptr ? *output : *this;
    return target.TakeBuffersFrom(resized, true);
}
