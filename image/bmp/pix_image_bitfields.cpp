// 16- and 32-bit bit-field pixels to 24-bit rows. The conversion runs from
// the last pixel to the first, so the source may be the pixel data itself.
#include <cstring>

#include "image/core/pix_image.h"

namespace {

int setBits(uint32_t value)
{
    int count = 0;
    for (; value != 0; value &= value - 1) {
        ++count;
    }
    return count;
}

// A right shift by `bits`; masks the format does not expect (a component
// wider than 8 bits below another) give a negative count, read as a left shift.
uint32_t shiftDown(uint32_t value, int bits)
{
    if (bits >= 32 || bits <= -32) {
        return 0;
    }
    return bits >= 0 ? value >> bits : value << -bits;
}

int byteIndexOf(uint32_t mask)
{
    int index = 0;
    for (int offset = 8; offset <= 24; offset += 8) {
        if ((mask >> offset) != 0) {
            ++index;
        }
    }
    return index;
}

}  // namespace

void PixImage::ExpandBitfields(const BYTE* source, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                               uint32_t bits)
{
    if (dib_ == nullptr || source == nullptr || header_.biBitCount != 24) {
        return;
    }
    const size_t width = static_cast<size_t>(header_.biWidth);
    const size_t stride = info_.rowStride;
    BYTE* pixels = info_.pixelData;
    if (bits == 16) {
        const int blueBits = setBits(blueMask & 0xFFFF);
        const int greenBits = setBits(greenMask & 0xFFFF);
        const int redBits = setBits(redMask & 0xFFFF);
        const size_t sourceStride = (width + 1) / 2 * 4;
        for (size_t y = static_cast<size_t>(header_.biHeight); y-- > 0;) {
            for (size_t x = width; x-- > 0;) {
                const BYTE* word = source + y * sourceStride + 2 * x;
                const uint32_t w = static_cast<uint32_t>(word[0] | (word[1] << 8));
                BYTE* target = pixels + y * stride + 3 * x;
                target[0] = static_cast<BYTE>(shiftDown(w & blueMask, blueBits - 8));
                target[1] = static_cast<BYTE>(shiftDown(w & greenMask, blueBits + greenBits - 8));
                target[2] = static_cast<BYTE>(shiftDown(w & redMask, blueBits + greenBits + redBits - 8));
            }
        }
        return;
    }
    if (bits != 32) {
        return;
    }
    const int blue = byteIndexOf(blueMask);
    const int green = byteIndexOf(greenMask);
    const int red = byteIndexOf(redMask);
    const size_t sourceStride = width * 4;
    for (size_t y = static_cast<size_t>(header_.biHeight); y-- > 0;) {
        for (size_t x = width; x-- > 0;) {
            const BYTE* quad = source + y * sourceStride + 4 * x;
            BYTE* target = pixels + y * stride + 3 * x;
            const BYTE b = quad[blue];
            const BYTE g = quad[green];
            const BYTE r = quad[red];
            target[0] = b;
            target[1] = g;
            target[2] = r;
        }
    }
}
