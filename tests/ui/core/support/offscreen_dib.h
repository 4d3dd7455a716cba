#pragma once

#include <windows.h>

#include <string>

#include "ui/core/render/gdi_scope.h"

namespace testing_support {

// A memory DC with a 32-bit top-down DIB selected, whose pixels the test reads
// and writes directly (0xAARRGGBB).
class OffscreenDib {
public:
    OffscreenDib(int width, int height, DWORD fill);
    ~OffscreenDib();

    OffscreenDib(const OffscreenDib&) = delete;
    OffscreenDib& operator=(const OffscreenDib&) = delete;

    HDC dc() const { return dc_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Flushes GDI's batch first.
    DWORD Pixel(int x, int y) const;
    DWORD Rgb(int x, int y) const { return Pixel(x, y) & 0x00FFFFFF; }
    void SetPixel(int x, int y, DWORD value);
    // The DIB rows as text, one character per pixel: `inkChar` where the RGB
    // is the ink's, `otherChar` elsewhere; shows a shape in a failure message.
    std::string Picture(DWORD ink, char inkChar = '#', char otherChar = '.') const;
    // Counts pixels whose RGB is `rgb` inside [left, right) x [top, bottom).
    int CountRgb(const RECT& area, DWORD rgb) const;
    // Writes the picture as a 32-bit BMP file (evidence to look at, not an
    // assertion); false when the file cannot be written.
    bool SaveBmp(const std::wstring& path) const;

private:
    int width_;
    int height_;
    utility::ScopedMemoryDc dc_;
    SkinUI::ScopedBitmap bitmap_;
    HGDIOBJ previous_ = nullptr;
    DWORD* pixels_ = nullptr;
};

}  // namespace testing_support
