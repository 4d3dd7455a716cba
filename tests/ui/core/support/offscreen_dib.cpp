/*
 * Gives tests a memory DC that GDI draws into and whose pixels are also reached through a plain
 * pointer. The constructor selects a new DIB section into the DC and fills it; the destructor
 * undoes the selection before the members are destroyed. Pixel, SetPixel and SaveBmp flush GDI
 * first, because batched drawing may not have reached the memory yet; Picture and CountRgb get the
 * same flush through Rgb.
 */
#include "tests/ui/core/support/offscreen_dib.h"

#include <cstdio>
#include <stdexcept>
#include <vector>


namespace testing_support {

OffscreenDib::OffscreenDib(int width, int height, DWORD fill)
    : width_(width), height_(height), dc_(::CreateCompatibleDC(nullptr))
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, so that y * width_ + x finds a pixel.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // A throw here skips the destructor's body, which would need a selected bitmap; only the
    // members are destroyed.
    if (!dc_ || !bitmap_) {
        throw std::runtime_error("cannot create the offscreen DIB");
    }
    pixels_ = static_cast<DWORD*>(bits);
    // The DC's first bitmap is kept because a bitmap should not be deleted while it is selected.
    previous_ = ::SelectObject(dc_.get(), bitmap_.get());
    for (int i = 0; i < width * height; ++i) {
        pixels_[i] = fill;
    }
}

OffscreenDib::~OffscreenDib()
{
    ::SelectObject(dc_.get(), previous_);
}

DWORD OffscreenDib::Pixel(int x, int y) const
{
    ::GdiFlush();
    // The point must lie inside the picture; at a width of 10, (3, 2) is index 23.
    return pixels_[y * width_ + x];
}

void OffscreenDib::SetPixel(int x, int y, DWORD value)
{
    ::GdiFlush();
    pixels_[y * width_ + x] = value;
}

std::string OffscreenDib::Picture(DWORD ink, char inkChar, char otherChar) const
{
    std::string picture;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            picture += Rgb(x, y) == (ink & 0x00FFFFFF) ? inkChar : otherChar;
        }
        picture += '\n';
    }
    return picture;
}

int OffscreenDib::CountRgb(const RECT& area, DWORD rgb) const
{
    int count = 0;
    // The area is not clipped here, so it must lie inside the picture.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            count += Rgb(x, y) == (rgb & 0x00FFFFFF) ? 1 : 0;
        }
    }
    return count;
}

bool OffscreenDib::SaveBmp(const std::wstring& path) const
{
    ::GdiFlush();
    const DWORD pixelBytes = static_cast<DWORD>(width_) * static_cast<DWORD>(height_) * 4;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width_;
    header.biHeight = -height_;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly, at 14 + 40 = 54 bytes; a 10 x 10 picture makes a
    // file of 454 bytes.
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + pixelBytes;
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) {
        return false;
    }
    // GDI leaves the alpha byte 0; viewers would take that as transparent.
    std::vector<DWORD> opaque(pixels_, pixels_ + static_cast<size_t>(width_) * static_cast<size_t>(height_));
    for (DWORD& pixel : opaque) {
        pixel |= 0xFF000000;
    }
    const bool written = fwrite(&file, sizeof(file), 1, out) == 1 && fwrite(&header, sizeof(header), 1, out) == 1 &&
                         fwrite(opaque.data(), pixelBytes, 1, out) == 1;
    // fclose stands first so that the file is closed even after a failed write; it can fail too,
    // when the last buffered bytes go out.
    return fclose(out) == 0 && written;
}

}  // namespace testing_support
