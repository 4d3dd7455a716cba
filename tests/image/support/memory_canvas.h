#pragma once

#include <windows.h>

#include <cstdint>

#include "utility/scoped_resource.h"

namespace image_test {

// A memory device context over a 32-bit top-down DIB section, filled with
// one colour, whose pixels a test reads back after drawing on it.
class MemoryCanvas {
public:
    MemoryCanvas(int32_t width, int32_t height, uint32_t background);
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    bool ready() const { return bits_ != nullptr; }
    HDC dc() const { return dc_.get(); }
    // 0xRRGGBB of the pixel (x, y), y counted from the top.
    uint32_t pixel(int32_t x, int32_t y) const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_;
    int32_t height_;
    uint32_t* bits_ = nullptr;
    utility::ScopedGdiObject section_;
    utility::ScopedMemoryDc dc_;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace image_test
