#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "ui/core/render/ui_image_record.h"

namespace SkinUI {

// Decoded image pixels: 8-bit red, green, blue, alpha, rows top first.
struct RgbaImage {
    std::vector<BYTE> pixels;
    int width = 0;
    int height = 0;
};

// Decodes PNG, JPEG, BMP, GIF, TGA and the other formats stb_image reads.
// False for undecodable or oversized data.
bool DecodeRgbaImage(const BYTE* bytes, size_t size, RgbaImage* image);

// The size of an image at the display scale, or false when it stays as it is.
// An image of the 200 % set is shrunk only at exactly 1.5 (to three quarters);
// a plain image grows by factors above 1. Sizes are truncated.
bool DisplayScaledSize(int width, int height, bool fromEnlargedSet, float factor, int* scaledWidth,
                       int* scaledHeight);

// Point sampling with clamped edges: each output pixel takes the input pixel
// nearest its centre, no smoothing. False for empty sizes.
bool ResizeRgbaNearest(const RgbaImage& from, int width, int height, RgbaImage* to);

// A premultiplied top-down DIB of the pixels; pixels equal to `maskColor`
// after premultiplication become transparent. Null when the DIB cannot be made.
UIImageRecord* CreateImageRecord(const RgbaImage& image, DWORD maskColor);

}  // namespace SkinUI
