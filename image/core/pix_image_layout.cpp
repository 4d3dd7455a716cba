// Row and pixel addressing, resolution, type ids, codec options and the byte
// order of headers read from files.
#include "image/core/pix_image.h"

#include <cmath>
#include <cstring>

namespace {

// An inch is 0.0254 m, so 96 dpi is 3779.53 pixels per metre, rounded to 3780.
int32_t pixelsPerMetre(int32_t dpi)
{
    return static_cast<int32_t>(std::floor(dpi * 10000.0 / 254.0 + 0.5));
}

// The shifted value is an int, and the cast drops what moved past 16 bits: 0x1234 becomes 0x3412.
uint16_t swap16(uint16_t value)
{
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

uint32_t swap32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

template <typename T>
void swapField(T& field)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4, "header fields are 16 or 32 bits");
    if constexpr (sizeof(T) == 2) {
        // Going through the unsigned type keeps the right shifts from dragging in the sign bit of
        // signed fields such as biWidth.
        field = static_cast<T>(swap16(static_cast<uint16_t>(field)));
    } else {
        field = static_cast<T>(swap32(static_cast<uint32_t>(field)));
    }
}

BITMAPINFOHEADER* dibHeader(BYTE* dib)
{
    return reinterpret_cast<BITMAPINFOHEADER*>(dib);
}

}  // namespace

bool PixImage::IsInside(int32_t x, int32_t y) const
{
    return x >= 0 && y >= 0 && x < header_.biWidth && y < header_.biHeight;
}

// Row 0 is accepted without the height check; any other row must lie below biHeight.
BYTE* PixImage::RowAddress(int32_t row) const
{
    if (dib_ == nullptr || row < 0) {
        return nullptr;
    }
    if (row != 0 && row >= header_.biHeight) {
        return nullptr;
    }
    return info_.pixelData + static_cast<size_t>(row) * info_.rowStride;
}

// Only for 24-bit pixels of 3 bytes; a paletted picture gets null. The coordinates are not
// checked, so the caller must keep them inside.
BYTE* PixImage::PixelAddress(int32_t x, int32_t y) const
{
    if (dib_ == nullptr || header_.biClrUsed != 0) {
        return nullptr;
    }
    return info_.pixelData + static_cast<ptrdiff_t>(y) * info_.rowStride + static_cast<ptrdiff_t>(x) * 3;
}

// Repeats the index through each packed byte so that one memset covers all pixels: at 4 bits, 5 *
// 17 = 0x55 holds index 5 twice. At 1 bit any non-zero value sets all bits.
void PixImage::FillWithIndex(BYTE value)
{
    if (dib_ == nullptr) {
        return;
    }
    BYTE fill = value;
    if (header_.biBitCount == 1) {
        fill = value != 0 ? 0xFF : 0;
    } else if (header_.biBitCount == 4) {
        fill = static_cast<BYTE>((value & 15) * 17);
    }
    std::memset(info_.pixelData, fill, header_.biSizeImage);
}

void PixImage::SetResolutionX(int32_t dpi)
{
    StoreResolution(dpi, info_.xDpi, &BITMAPINFOHEADER::biXPelsPerMeter);
}

void PixImage::SetResolutionY(int32_t dpi)
{
    StoreResolution(dpi, info_.yDpi, &BITMAPINFOHEADER::biYPelsPerMeter);
}

// The header exists twice, in header_ and at the start of the DIB block, and both must agree
// because GDI reads the one in the block. A dpi below 1 becomes the default.
void PixImage::StoreResolution(int32_t dpi, int32_t& dpiField, LONG BITMAPINFOHEADER::*pelsField)
{
    if (dpi < 1) {
        dpi = kDefaultDpi;
    }
    dpiField = dpi;
    header_.*pelsField = pixelsPerMetre(dpi);
    if (dib_ != nullptr) {
        dibHeader(dib_)->*pelsField = header_.*pelsField;
    }
}

// Closes the gap at id 16: 15 maps to 15, 17 to 16 and 20 to 19. Everything else maps to 0, so
// codecOptions needs at least 20 slots.
uint32_t PixImage::FormatIdToIndex(uint32_t typeId)
{
    if (typeId >= 1 && typeId <= 15) {
        return typeId;
    }
    if (typeId >= 17 && typeId <= 20) {
        return typeId - 1;
    }
    return 0;
}

// An unknown id falls back to the picture's own type, and if that is unknown too, to slot 0.
uint32_t PixImage::ReadCodecOption(uint32_t typeId) const
{
    uint32_t index = FormatIdToIndex(typeId);
    if (index == 0) {
        index = FormatIdToIndex(info_.typeId);
    }
    return info_.codecOptions[index];
}

bool PixImage::WriteCodecOption(uint32_t value)
{
    info_.codecOptions[FormatIdToIndex(info_.typeId)] = value;
    return true;
}

// A rejected id also clears the old type, so ReadCodecOption and WriteCodecOption then fall back
// to slot 0.
bool PixImage::SetTypeId(uint32_t typeId)
{
    if (FormatIdToIndex(typeId) == 0) {
        info_.typeId = 0;
        return false;
    }
    info_.typeId = typeId;
    return true;
}

uint16_t PixImage::FromLittleEndian16(uint16_t value) const
{
    return info_.littleEndianHost ? value : swap16(value);
}

// Call it once per header read: on a big-endian host a second call would swap the fields back.
void PixImage::HeaderFromLittleEndian(BITMAPINFOHEADER& header) const
{
    if (info_.littleEndianHost) {
        return;
    }
    swapField(header.biSize);
    swapField(header.biWidth);
    swapField(header.biHeight);
    swapField(header.biPlanes);
    swapField(header.biBitCount);
    swapField(header.biCompression);
    swapField(header.biSizeImage);
    swapField(header.biXPelsPerMeter);
    swapField(header.biYPelsPerMeter);
    swapField(header.biClrUsed);
    swapField(header.biClrImportant);
}
