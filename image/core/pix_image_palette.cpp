// Palette reading and writing. Every writer clears the nearest-colour cache,
// whose answer belongs to the palette it was computed on.
#include "image/core/pix_image.h"

#include <algorithm>
#include <cstring>

namespace {

// Larger than the largest possible distance (3 x 255^2), so the first entry
// always wins over it.
constexpr int kNoDistance = 200000;

// Takes an int because channel differences can be negative; the bytes are promoted before the
// subtraction.
int squared(int value)
{
    return value * value;
}

// Includes the reserved byte, though the distance search ignores it. Colours differing only there
// miss the cache but get the same answer.
bool sameQuad(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

}  // namespace

// The palette directly follows the header in the DIB block, so a 40-byte header puts entry 0 at
// offset 40. Null also serves as the sign that there is no palette, which the other methods test.
RGBQUAD* PixImage::PaletteAddress() const
{
    if (dib_ == nullptr || header_.biClrUsed == 0) {
        return nullptr;
    }
    return reinterpret_cast<RGBQUAD*>(dib_ + reinterpret_cast<const BITMAPINFOHEADER*>(dib_)->biSize);
}

// An index past the palette yields black with a zero reserved byte, so pixel data with stray
// indices can still be read.
RGBQUAD PixImage::LoadPaletteEntry(uint32_t index) const
{
    const RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr || index >= header_.biClrUsed) {
        return RGBQUAD{};
    }
    return palette[index];
}

// Takes red first while RGBQUAD stores blue first. The reserved byte becomes 0, which discards any
// alpha the entry had.
void PixImage::StorePaletteEntry(uint32_t index, BYTE red, BYTE green, BYTE blue)
{
    StorePaletteQuad(index, RGBQUAD{blue, green, red, 0});
}

void PixImage::StorePaletteQuad(uint32_t index, RGBQUAD quad)
{
    RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr || index >= header_.biClrUsed) {
        return;
    }
    palette[index] = quad;
    ClearNearestCache();
}

void PixImage::SetPaletteFromQuads(const RGBQUAD* entries, uint32_t count)
{
    RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr || entries == nullptr) {
        return;
    }
    // The smaller count wins, so surplus input is ignored and palette entries beyond the input
    // keep their values. The reserved bytes are copied too. The input must not overlap the
    // palette, as memcpy requires.
    std::memcpy(palette, entries, sizeof(RGBQUAD) * std::min(count, static_cast<uint32_t>(header_.biClrUsed)));
    ClearNearestCache();
}

// Reads packed red, green, blue bytes, 3 per entry, so the buffer must hold 3 * n bytes. The
// reserved bytes of the palette are left as they were.
void PixImage::SetPaletteFromTriples(const BYTE* triples, uint32_t count)
{
    RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr || triples == nullptr) {
        return;
    }
    const uint32_t n = std::min(count, static_cast<uint32_t>(header_.biClrUsed));
    for (uint32_t i = 0; i < n; ++i) {
        palette[i].rgbRed = triples[3 * i];
        palette[i].rgbGreen = triples[3 * i + 1];
        palette[i].rgbBlue = triples[3 * i + 2];
    }
    ClearNearestCache();
}

// Missing planes are filled from the one before: without green, red is used, and without blue, the
// green value. Red alone therefore gives a grey palette.
void PixImage::SetPaletteFromPlanes(uint32_t count, const BYTE* red, const BYTE* green, const BYTE* blue)
{
    RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr || red == nullptr) {
        return;
    }
    const uint32_t n = std::min(count, static_cast<uint32_t>(header_.biClrUsed));
    for (uint32_t i = 0; i < n; ++i) {
        const BYTE g = green != nullptr ? green[i] : red[i];
        palette[i].rgbRed = red[i];
        palette[i].rgbGreen = g;
        palette[i].rgbBlue = blue != nullptr ? blue[i] : g;
    }
    ClearNearestCache();
}

void PixImage::FillGreyPalette()
{
    RGBQUAD* palette = PaletteAddress();
    // One entry would make the divisor below zero.
    if (palette == nullptr || header_.biClrUsed < 2) {
        return;
    }
    // Spreads the levels evenly in whole steps: 2 entries give a step of 255, 16 give 17 and 256
    // give 1. The division truncates, so 200 entries also step by 1 and end at 199.
    const uint32_t step = 255 / (header_.biClrUsed - 1);
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
        const BYTE level = static_cast<BYTE>(i * step);
        palette[i].rgbBlue = level;
        palette[i].rgbGreen = level;
        palette[i].rgbRed = level;
    }
    ClearNearestCache();
}

// Stricter than its name: entry i must have level i in all three channels. The 16-entry ramp of
// FillGreyPalette fails at entry 1, whose level is 17. InvertColors depends on this identity to
// invert indices in place of colours.
bool PixImage::HasGreyPalette() const
{
    const RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
        if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i) {
            return false;
        }
    }
    return true;
}

// Stores how many leading entries FindNearestPaletteIndex may choose from; it does not resize the
// palette. A count of 0 or above 256 is stored as 0, which means all entries. Low depths are
// capped at what they can address, so 40 at 4 bits becomes 16.
void PixImage::SetPaletteUsedCount(uint32_t count)
{
    if (PaletteAddress() == nullptr) {
        return;
    }
    DWORD important = 0;
    if (count != 0 && count <= 256) {
        switch (header_.biBitCount) {
        case 1:
            important = std::min(count, 2u);
            break;
        case 4:
            important = std::min(count, 16u);
            break;
        default:
            important = count;
            break;
        }
    }
    header_.biClrImportant = important;
    // The header inside the DIB block must match header_.
    reinterpret_cast<BITMAPINFOHEADER*>(dib_)->biClrImportant = important;
}

bool PixImage::PaletteCarriesAlpha() const
{
    const RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
        if (palette[i].rgbReserved != 0) {
            return true;
        }
    }
    return false;
}

// Swaps two entries and renumbers the pixels to match, so the indices change but the picture looks
// the same.
void PixImage::ExchangeIndices(BYTE a, BYTE b)
{
    RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr || a == b || a >= header_.biClrUsed || b >= header_.biClrUsed) {
        return;
    }
    std::swap(palette[a], palette[b]);
    ClearNearestCache();
    for (int32_t y = 0; y < header_.biHeight; ++y) {
        for (int32_t x = 0; x < header_.biWidth; ++x) {
            const BYTE index = IndexAtUnchecked(x, y);
            if (index == a) {
                // The else-if matters: each pixel is renumbered at most once, otherwise an a
                // turned into b would be turned straight back.
                StorePixelIndex(x, y, b);
            } else if (index == b) {
                StorePixelIndex(x, y, a);
            }
        }
    }
}

// With a palette only the entries change, since the pixels are mere indices; 24-bit pictures are
// converted row by row.
void PixImage::SwapRedBlueAll()
{
    if (dib_ == nullptr) {
        return;
    }
    RGBQUAD* palette = PaletteAddress();
    if (palette != nullptr) {
        for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
            std::swap(palette[i].rgbBlue, palette[i].rgbRed);
        }
        ClearNearestCache();
        return;
    }
    for (int32_t y = 0; y < header_.biHeight; ++y) {
        SwapRedBlue(RowAddress(y), info_.rowStride);
    }
}

void PixImage::SwapRedBlue(BYTE* buffer, size_t length) const
{
    if (buffer == nullptr || header_.biClrUsed != 0 || header_.biWidth <= 0) {
        return;
    }
    // Stops at the smallest of the buffer, the stride and the real pixels, so row padding stays
    // untouched: width 5 has a 16-byte stride but only 15 bytes are swapped.
    const size_t n = std::min({length, static_cast<size_t>(info_.rowStride), static_cast<size_t>(header_.biWidth) * 3});
    // Whole pixels only: a trailing partial group would reach past the buffer.
    for (size_t i = 0; i + 3 <= n; i += 3) {
        std::swap(buffer[i], buffer[i + 2]);
    }
}

// Searches for the smallest squared distance over blue, green and red; on a tie the lower index
// wins. The last answer is remembered, which pays off for runs of one colour but makes every
// change of palette colours responsible for calling ClearNearestCache.
BYTE PixImage::FindNearestPaletteIndex(RGBQUAD color)
{
    const RGBQUAD* palette = PaletteAddress();
    if (palette == nullptr) {
        return 0;
    }
    NearestColorCache& cache = info_.nearestCache;
    if (cache.valid && sameQuad(cache.color, color)) {
        return cache.index;
    }
    cache.color = color;
    cache.valid = true;

    // A biClrImportant of 0 means no limit. It may also exceed the palette size, hence the second
    // bound in the loop.
    const uint32_t entries = header_.biClrImportant != 0 ? header_.biClrImportant : header_.biClrUsed;
    int best = kNoDistance;
    BYTE answer = 0;
    for (uint32_t i = 0; i < entries && i < header_.biClrUsed; ++i) {
        const int distance = squared(palette[i].rgbBlue - color.rgbBlue) +
                             squared(palette[i].rgbGreen - color.rgbGreen) +
                             squared(palette[i].rgbRed - color.rgbRed);
        if (distance < best) {
            best = distance;
            answer = static_cast<BYTE>(i);
            // Nothing can be closer than an exact match, so the search ends here.
            if (distance == 0) {
                break;
            }
        }
    }
    cache.index = answer;
    return answer;
}

RGBQUAD PixImage::GetTransparentColor() const
{
    // Below 24 bits the key is an index, and its colour is looked up afresh so that palette edits
    // show. Otherwise the stored colour applies.
    if (header_.biBitCount < 24 && info_.transparentIndex >= 0) {
        return LoadPaletteEntry(static_cast<uint32_t>(info_.transparentIndex));
    }
    return info_.transparentColor;
}
