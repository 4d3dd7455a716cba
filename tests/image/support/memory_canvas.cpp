/*
 * Lets GDI draw into a bitmap whose pixels are also plain memory, so that pixel() can read them
 * directly. If setup fails, bits_ stays null and ready() is false; pixel() needs a ready canvas.
 */
#include "memory_canvas.h"

namespace image_test {

MemoryCanvas::MemoryCanvas(int32_t width, int32_t height, uint32_t background) : width_(width), height_(height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_.reset(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    section_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc_ || !section_ || bits == nullptr) {
        return;
    }
    previous_ = SelectObject(dc_.get(), section_.get());
    bits_ = static_cast<uint32_t*>(bits);
    for (int32_t i = 0; i < width * height; ++i) {
        bits_[i] = background & 0xFFFFFF;
    }
}

MemoryCanvas::~MemoryCanvas()
{
    if (bits_ != nullptr) {
        // GDI does not delete a bitmap still selected into a context, so it is swapped out before
        // the members release both.
        SelectObject(dc_.get(), previous_);
    }
}

uint32_t MemoryCanvas::pixel(int32_t x, int32_t y) const
{
    // GDI may batch drawing calls; flushing completes them before the memory is read.
    GdiFlush();
    return bits_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF;
}

}  // namespace image_test
