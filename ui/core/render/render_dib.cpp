/*
 * Creates a 32-bit bitmap whose pixels can be accessed directly through a pointer; the caller owns
 * the bitmap, and the pointer is valid only as long as it exists.
 */
#include "ui/core/render/ui_render.h"

namespace SkinUI {

HBITMAP CUIRender::CreateDib32(HDC dc, int width, int height, DWORD** pixels)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows run bottom-up, so the first pixel in memory belongs to the
    // lowest row.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (pixels != nullptr) {
        *pixels = bitmap != nullptr ? static_cast<DWORD*>(bits) : nullptr;
    }
    return bitmap;
}

}  // namespace SkinUI
