// Colour inversion, confined to the selection when the picture has one.
#include "image/core/pix_image.h"

namespace {

BYTE inverted(BYTE value)
{
    return static_cast<BYTE>(255 - value);
}

}  // namespace

// Changes the palette where that is enough, and the stored pixels otherwise. A grey palette maps
// each index to its own level, so there inverting the index inverts the colour and the palette
// stays as it is.
bool PixImage::InvertColors()
{
    if (dib_ == nullptr) {
        return false;
    }
    const bool paletted = header_.biBitCount <= 8;
    if (paletted && !HasGreyPalette()) {
        // Entries are shared by all pixels, so this recolours the whole picture. The reserved byte
        // is left alone, which preserves palette alpha.
        RGBQUAD* palette = PaletteAddress();
        for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
            palette[i].rgbBlue = inverted(palette[i].rgbBlue);
            palette[i].rgbGreen = inverted(palette[i].rgbGreen);
            palette[i].rgbRed = inverted(palette[i].rgbRed);
        }
        ClearNearestCache();
        return true;
    }

    if (selection_ == nullptr) {
        // Complementing whole bytes also inverts packed 4-bit and 1-bit indices, so no depth needs
        // its own loop.
        for (DWORD i = 0; i < header_.biSizeImage; ++i) {
            info_.pixelData[i] = inverted(info_.pixelData[i]);
        }
    } else {
        const RECT& box = info_.selectionBox;
        // Keeps the complement within the pixel's bits: at 4 bits the mask is 15, and index 3
        // becomes 12.
        const BYTE indexMask = static_cast<BYTE>((1u << header_.biBitCount) - 1);
        // Rows count upwards, so bottom is the smaller bound and top is exclusive.
        for (int32_t y = box.bottom; y < box.top; ++y) {
            for (int32_t x = box.left; x < box.right; ++x) {
                if (!IsInside(x, y) || selection_[static_cast<size_t>(y) * header_.biWidth + x] == 0) {
                    continue;
                }
                if (paletted) {
                    StorePixelIndex(x, y, static_cast<BYTE>(~IndexAtUnchecked(x, y) & indexMask));
                } else {
                    BYTE* pixel = PixelAddress(x, y);
                    pixel[0] = inverted(pixel[0]);
                    pixel[1] = inverted(pixel[1]);
                    pixel[2] = inverted(pixel[2]);
                }
            }
        }
    }
    // The key colour follows the inverted pixels, so a pixel that matched it before still matches
    // when drawn.
    if (!paletted) {
        info_.transparentColor.rgbBlue = inverted(info_.transparentColor.rgbBlue);
        info_.transparentColor.rgbGreen = inverted(info_.transparentColor.rgbGreen);
        info_.transparentColor.rgbRed = inverted(info_.transparentColor.rgbRed);
    }
    return true;
}
