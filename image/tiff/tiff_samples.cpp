// Sample unpacking of the strip converter. Callers leave 4 readable bytes
// after the last sample, since samples are read through 32-bit windows.
#include "image/tiff/pix_image_tif.h"

#include <cstring>

namespace {

uint32_t window32(const BYTE* source)
{
    return static_cast<uint32_t>(source[0]) << 24 | static_cast<uint32_t>(source[1]) << 16 |
           static_cast<uint32_t>(source[2]) << 8 | source[3];
}

}  // namespace

void PixImageTIF::CopyTileRows(BYTE* destination, const BYTE* tile, uint32_t rows, size_t bytesPerRow,
                               size_t destinationSkip, size_t tileSkip)
{
    for (uint32_t row = 0; row < rows; ++row) {
        std::memcpy(destination, tile, bytesPerRow);
        // The skips are what is left of each row, not whole pitches: with a 100-byte scanline and
        // 64-byte tile rows, the second tile copies 36 bytes, then skips 64 and 28.
        destination += bytesPerRow + destinationSkip;
        tile += bytesPerRow + tileSkip;
    }
}

void PixImageTIF::ExtractSampleBytes(BYTE* destination, const BYTE* source, uint32_t pixels, uint32_t bits)
{
    for (uint32_t i = 0; i < pixels; ++i) {
        destination[i] = SampleByteAt(source, i, bits);
    }
}

BYTE PixImageTIF::SampleByteAt(const BYTE* source, uint64_t index, uint32_t bits)
{
    if (bits == 0) {
        return 0;
    }
    if (bits >= 32) {
        return source[4 * index + 3];
    }
    const uint64_t offset = index * bits;
    const BYTE* at = source + offset / 8;
    const uint32_t position = static_cast<uint32_t>(offset % 8);
    if (bits <= 8) {
        // Two bytes cover a sample that crosses a byte boundary: 6-bit sample 1 starts at bit 6
        // and is shifted down by 16 - 6 - 6 = 4. The second byte is read even when the sample ends
        // in the first.
        const uint32_t value = (static_cast<uint32_t>(at[0]) << 8 | at[1]) >> (16 - position - bits);
        return static_cast<BYTE>(value & ((1u << bits) - 1));
    }
    if (bits < 16) {
        // Keeps the sample's top 8 bits: 12-bit sample 1 starts at bit 4 of byte 1, so the shift
        // is 20.
        return static_cast<BYTE>(window32(at) >> (24 - position));
    }
    return static_cast<BYTE>(window32(at) >> (bits + position - 8));
}

void PixImageTIF::LookUpWidePalette(BYTE* destination, const BYTE* source, uint32_t pixels, uint32_t bits,
                                    const RGBQUAD* palette)
{
    uint32_t position = 0;
    for (uint32_t i = 0; i < pixels; ++i) {
        uint32_t index = (window32(source) >> (32 - position - bits)) & 0xFFFF;
        if (bits >= 16) {
            // A 16-bit index arrives low byte first, but the window reads high byte first: bytes
            // 34 12 give 0x3412, swapped to 0x1234.
            index = ((index & 0xFF) << 8) | (index >> 8);
        } else {
            const uint32_t top = (index << (16 - bits)) & 0xFFFF;
            index = (((top & 0xFF) << 8) | (top >> 8)) >> (16 - bits);
        }
        const RGBQUAD& colour = palette[index];
        destination[3 * static_cast<size_t>(i)] = colour.rgbBlue;
        destination[3 * static_cast<size_t>(i) + 1] = colour.rgbGreen;
        destination[3 * static_cast<size_t>(i) + 2] = colour.rgbRed;
        // Whole bytes move into `source`, so `position` stays below 8; with the 24 bits
        // BuildPalette allows at most, a sample still fits the 32-bit window.
        position += bits;
        source += position / 8;
        position %= 8;
    }
}
