// Pixel reading and writing by palette index and by colour. The "Unchecked"
// forms are the decoders' fast paths: the caller keeps (x, y) inside.
#include "image/core/pix_image.h"

namespace {

BYTE* rowOf(const ImageInfoBlock& info, int32_t y)
{
    return info.pixelData + static_cast<ptrdiff_t>(y) * info.rowStride;
}

// A COLORREF keeps red in its lowest byte, while RGBQUAD starts with blue. The reserved byte is
// set to 0.
RGBQUAD quadFromColorRef(COLORREF color)
{
    return RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
}

}  // namespace

BYTE PixImage::IndexAtUnchecked(int32_t x, int32_t y) const
{
    if (info_.pixelData == nullptr) {
        return 0;
    }
    const BYTE* row = rowOf(info_, y);
    switch (header_.biBitCount) {
    case 8:
        return row[x];
    case 4: {
        const BYTE pair = row[x >> 1];
        // The left pixel of a pair sits in the high nibble: x = 5 reads byte 2 and takes its low
        // nibble.
        return (x & 1) == 0 ? static_cast<BYTE>(pair >> 4) : static_cast<BYTE>(pair & 0x0F);
    }
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts right by 7 - 2 =
        // 5.
        return static_cast<BYTE>((row[x >> 3] >> (7 - (x & 7))) & 1);
    default:
        return 0;
    }
}

BYTE PixImage::IndexAt(int32_t x, int32_t y) const
{
    if (dib_ == nullptr || header_.biClrUsed == 0) {
        return 0;
    }
    if (!IsInside(x, y)) {
        return info_.transparentIndex >= 0 ? static_cast<BYTE>(info_.transparentIndex) : info_.pixelData[0];
    }
    return IndexAtUnchecked(x, y);
}

// Packed depths rewrite only the pixel's own bits, since the same byte holds its neighbours. Other
// depths, such as 24 bits, are left unchanged.
void PixImage::StorePixelIndex(int32_t x, int32_t y, BYTE index)
{
    if (info_.pixelData == nullptr) {
        return;
    }
    BYTE* row = rowOf(info_, y);
    switch (header_.biBitCount) {
    case 8:
        row[x] = index;
        break;
    case 4: {
        BYTE& pair = row[x >> 1];
        const BYTE nibble = index & 0x0F;
        // Storing 9 at x = 3 in a byte of 0x52 gives 0x59; the even pixel keeps its 5.
        pair = (x & 1) == 0 ? static_cast<BYTE>((pair & 0x0F) | (nibble << 4))
                            : static_cast<BYTE>((pair & 0xF0) | nibble);
        break;
    }
    case 1: {
        const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
        BYTE& bits = row[x >> 3];
        bits = index != 0 ? static_cast<BYTE>(bits | mask) : static_cast<BYTE>(bits & ~mask);
        break;
    }
    default:
        break;
    }
}

// Checked form of StorePixelIndex: a point outside, or a picture without a palette, is silently
// ignored.
void PixImage::PutPixelIndex(int32_t x, int32_t y, BYTE index)
{
    if (dib_ != nullptr && header_.biClrUsed != 0 && IsInside(x, y)) {
        StorePixelIndex(x, y, index);
    }
}

RGBQUAD PixImage::ColorAtUnchecked(int32_t x, int32_t y) const
{
    RGBQUAD color{};
    if (info_.pixelData == nullptr) {
        return color;
    }
    if (header_.biClrUsed != 0) {
        color = LoadPaletteEntry(IndexAtUnchecked(x, y));
    } else {
        const BYTE* pixel = rowOf(info_, y) + static_cast<ptrdiff_t>(x) * 3;
        color = RGBQUAD{pixel[0], pixel[1], pixel[2], 0};
    }
    if (alpha_ != nullptr) {
        // The plane takes precedence over the reserved byte loaded from the palette. Its rows are
        // biWidth bytes long, not rowStride.
        color.rgbReserved = alpha_[static_cast<ptrdiff_t>(y) * header_.biWidth + x];
    }
    return color;
}

RGBQUAD PixImage::ColorAt(int32_t x, int32_t y, bool withAlpha) const
{
    if (dib_ == nullptr || !IsInside(x, y)) {
        // Outside the picture a set transparent index decides the result, so code sampling past
        // the edge gets the transparent colour.
        if (info_.transparentIndex >= 0) {
            return header_.biBitCount < 24 ? LoadPaletteEntry(static_cast<uint32_t>(info_.transparentIndex))
                                           : info_.transparentColor;
        }
        return dib_ != nullptr ? ColorAt(0, 0, true) : info_.transparentColor;
    }
    RGBQUAD color;
    if (header_.biClrUsed != 0) {
        color = LoadPaletteEntry(IndexAtUnchecked(x, y));
    } else {
        const BYTE* pixel = rowOf(info_, y) + static_cast<ptrdiff_t>(x) * 3;
        // Without an alpha plane, or when withAlpha is false, a 24-bit pixel reports the reserved
        // byte of the transparent colour.
        color = RGBQUAD{pixel[0], pixel[1], pixel[2], info_.transparentColor.rgbReserved};
    }
    if (withAlpha && alpha_ != nullptr) {
        color.rgbReserved = AlphaAt(x, y);
    }
    return color;
}

void PixImage::PutPixelColor(int32_t x, int32_t y, COLORREF color)
{
    if (dib_ == nullptr || !IsInside(x, y)) {
        return;
    }
    // A COLORREF has no alpha, so setAlpha is false and the zero reserved byte does not reach the
    // plane.
    StorePixelQuad(x, y, quadFromColorRef(color), false);
}

// The caller must keep (x, y) inside, because the colour is written unchecked. A paletted picture
// stores the nearest entry, so reading the pixel back may give a different colour.
void PixImage::StorePixelQuad(int32_t x, int32_t y, RGBQUAD quad, bool setAlpha)
{
    if (info_.pixelData == nullptr) {
        return;
    }
    if (header_.biClrUsed != 0) {
        StorePixelIndex(x, y, FindNearestPaletteIndex(quad));
    } else {
        BYTE* pixel = rowOf(info_, y) + static_cast<ptrdiff_t>(x) * 3;
        pixel[0] = quad.rgbBlue;
        pixel[1] = quad.rgbGreen;
        pixel[2] = quad.rgbRed;
    }
    if (setAlpha) {
        // PutAlpha does nothing without a plane, so the alpha is dropped here; call
        // EnsureAlphaPlane first if it must be kept.
        PutAlpha(x, y, quad.rgbReserved);
    }
}

// Bounds-checked entry to StorePixelQuad; points outside are ignored without notice.
void PixImage::PutPixelQuad(int32_t x, int32_t y, RGBQUAD quad, bool setAlpha)
{
    if (dib_ != nullptr && IsInside(x, y)) {
        StorePixelQuad(x, y, quad, setAlpha);
    }
}
