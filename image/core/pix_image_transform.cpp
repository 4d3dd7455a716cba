// Cropping, raising the bit depth, flipping and mirroring.
#include <algorithm>
#include <cstring>

#include "image/core/pix_derived_image.h"
#include "image/core/pix_image.h"

// Crops, deepens and mirrors a picture by filling a second image and taking over its buffers as
// the last step, so an early failure leaves the pixels alone. Flipping instead swaps rows in
// place. Pixels under 8 bits are moved as single palette indexes, since they share bytes, while
// cropping and mirroring copy deeper ones as bytes. The alpha plane is carried along each time; it
// has one byte per pixel and no row padding, so it needs its own offsets.
bool PixImage::CropRect(int32_t left, int32_t top, int32_t right, int32_t bottom, PixImage* output)
{
    if (dib_ == nullptr) {
        return false;
    }
    if (output == this) {
        output = nullptr;
    }
    const int32_t width = header_.biWidth;
    const int32_t height = header_.biHeight;
    int32_t startX = std::clamp(left, 0, width);
    int32_t endX = std::clamp(right, 0, width);
    // The rectangle counts rows from the top; the DIB from the bottom.
    int32_t startY = height - std::clamp(top, 0, height);
    int32_t endY = height - std::clamp(bottom, 0, height);
    // Clamping folds a rectangle that lies wholly outside onto one edge: left 120 and right 150 on
    // a width of 100 both become 100, and nothing is cropped.
    if (startX == endX || startY == endY) {
        return false;
    }
    if (startX > endX) {
        std::swap(startX, endX);
    }
    // Turning the rows over reverses their order. With height 100, top 10 and bottom 30 give 90
    // and 70, swapped to take rows 70 to 89.
    if (startY > endY) {
        std::swap(startY, endY);
    }

    const int32_t newWidth = endX - startX;
    const int32_t newHeight = endY - startY;
    PixImage cropped;
    if (!pix_derived::createLike(*this, cropped, newWidth, newHeight, header_.biBitCount)) {
        SetLastError(cropped.LastError());
        return false;
    }

    const uint32_t depth = header_.biBitCount;
    if (depth < 8) {
        for (int32_t y = startY; y < endY; ++y) {
            for (int32_t x = startX; x < endX; ++x) {
                cropped.StorePixelIndex(x - startX, y - startY, IndexAtUnchecked(x, y));
            }
        }
    } else {
        const size_t rowBytes = (static_cast<size_t>(depth) * newWidth) >> 3;
        // From 8 bits up each pixel fills whole bytes, so the shift loses nothing: at 24 bits,
        // column 5 starts at byte 15.
        const size_t firstByte = (static_cast<size_t>(depth) * startX) >> 3;
        for (int32_t y = startY; y < endY; ++y) {
            std::memcpy(cropped.RowAddress(y - startY), RowAddress(y) + firstByte, rowBytes);
        }
    }

    if (alpha_ != nullptr) {
        if (!cropped.EnsureAlphaPlane()) {
            return false;
        }
        for (int32_t y = startY; y < endY; ++y) {
            std::memcpy(cropped.alpha_ + static_cast<size_t>(y - startY) * newWidth,
                        alpha_ + static_cast<size_t>(y) * width + startX, static_cast<size_t>(newWidth));
        }
    }

    PixImage& target = output != nullptr ? *output : *this;
    return target.TakeBuffersFrom(cropped, true);
}

// Widens the pixels to 4, 8 or 24 bits. Asking for the present depth succeeds without any work,
// and a lower one is refused.
bool PixImage::RaiseBitDepth(uint32_t bits)
{
    if (dib_ == nullptr || (bits != 4 && bits != 8 && bits != 24)) {
        return false;
    }
    if (header_.biBitCount == bits) {
        return true;
    }
    if (header_.biBitCount > bits) {
        return false;
    }

    const int32_t width = header_.biWidth;
    const int32_t height = header_.biHeight;
    PixImage raised;
    if (!pix_derived::createLike(*this, raised, width, height, bits)) {
        SetLastError(raised.LastError());
        return false;
    }
    // 24-bit pixels hold no index, so the transparent entry must be kept as a colour.
    if (bits == 24 && info_.transparentIndex >= 0) {
        raised.info_.transparentColor = LoadPaletteEntry(static_cast<uint32_t>(info_.transparentIndex));
    }
    // A plane that cannot be carried over fails the whole change rather than
    // leave a picture that lost its mask.
    if (selection_ != nullptr && !raised.CopySelectionPlane(*this)) {
        return false;
    }
    if (alpha_ != nullptr) {
        if (!raised.CopyAlphaPlane(*this)) {
            return false;
        }
    } else if (bits == 24 && PaletteCarriesAlpha() && !raised.EnsureAlphaPlane()) {
        return false;
    }

    for (int32_t y = 0; y < height; ++y) {
        if (!pix_derived::continueRows(info_, y, height)) {
            break;
        }
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 24) {
                // Palette alpha lands in the alpha plane through the fourth byte.
                raised.StorePixelQuad(x, y, ColorAtUnchecked(x, y), true);
            } else {
                raised.StorePixelIndex(x, y, IndexAtUnchecked(x, y));
            }
        }
    }

    raised.info_.progress = info_.progress;
    return TakeBuffersFrom(raised, true);
}

// Swaps rows from both ends towards the middle, padding included. With 5 rows, 0 trades with 4 and
// 1 with 3, while row 2 stays; a single row needs no swap.
bool PixImage::FlipVertical()
{
    if (dib_ == nullptr) {
        return false;
    }
    const size_t stride = info_.rowStride;
    for (int32_t low = 0, high = header_.biHeight - 1; low < high; ++low, --high) {
        BYTE* lowRow = RowAddress(low);
        std::swap_ranges(lowRow, lowRow + stride, RowAddress(high));
    }
    FlipAlphaPlane();
    return true;
}

bool PixImage::MirrorHorizontal()
{
    // A ghost's copy would share the very buffers it reverses.
    if (dib_ == nullptr || IsGhost()) {
        return false;
    }
    PixImage mirrored(info_.typeId);
    if (!mirrored.CopyFromImage(*this, false, true, true) || mirrored.dib_ == nullptr) {
        SetLastError(mirrored.LastError());
        return false;
    }

    const int32_t width = header_.biWidth;
    const int32_t height = header_.biHeight;
    const uint32_t depth = header_.biBitCount;
    if (depth < 8) {
        // Pixels are set bit by bit; the padding bits start out defined too.
        std::memset(mirrored.info_.pixelData, 0, mirrored.header_.biSizeImage);
    }
    for (int32_t y = 0; y < height; ++y) {
        const BYTE* from = RowAddress(y);
        BYTE* to = mirrored.RowAddress(y);
        if (depth == 8) {
            std::reverse_copy(from, from + width, to);
        } else if (depth == 24) {
            // Each three-byte pixel moves as a unit, so its channel order survives; reversing the
            // row byte by byte would turn blue into red. At width 4, column 0 lands at byte 9.
            for (int32_t x = 0; x < width; ++x) {
                std::memcpy(to + static_cast<size_t>(width - 1 - x) * 3, from + static_cast<size_t>(x) * 3, 3);
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                mirrored.PutPixelIndex(width - 1 - x, y, IndexAt(x, y));
            }
        }
    }
    // The copy's plane is reversed, not this picture's, so a failure here still leaves the
    // original whole.
    if (mirrored.alpha_ != nullptr && !mirrored.MirrorAlphaPlane()) {
        return false;
    }
    return TakeBuffersFrom(mirrored, true);
}
