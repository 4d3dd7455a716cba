#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "image/core/pix_image.h"

class PixFile;
class PixImageGIF;

// The logical screen descriptor after the 6-byte signature.
struct GifScreen {
    int32_t width = 0;
    int32_t height = 0;
    BYTE flags = 0;
    BYTE background = 0;
};

struct GifFrameDescriptor {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    BYTE flags = 0;

    bool HasLocalTable() const { return (flags & 0x80) != 0; }
    bool Interlaced() const { return (flags & 0x40) != 0; }
    uint32_t LocalTableSize() const { return 2u << (flags & 7); }
    // Inside a screen of the given size.
    bool FitsIn(const GifScreen& screen) const
    {
        return left + width <= screen.width && top + height <= screen.height;
    }
};

struct GifColourTable {
    BYTE rgb[256 * 3] = {};
    uint32_t size = 0;
    bool present = false;

    // Reads `entries` red, green, blue triples.
    bool Read(PixFile& stream, uint32_t entries);
};

// Reads the 13-byte header; false when it is short or not "GIF8".
bool readGifScreen(PixFile& stream, GifScreen& screen);
// Reads the 9-byte image descriptor after the ',' separator.
bool readGifDescriptor(PixFile& stream, GifFrameDescriptor& descriptor);
// The bitmap depth for a colour table of `entries` entries.
uint32_t gifDepthFor(uint32_t entries);

// What a decode carries from frame to frame.
struct GifDecodeState {
    GifScreen screen;
    GifColourTable global;
    int32_t frameNumber = 0;
    int trueColourSigns = 0;
    bool trueColour = false;
    bool stop = false;
    bool decodedAny = false;
    int32_t firstTransparentIndex = -1;
    BYTE previousDisposal = 0;
    // Cleared for the last frame a decode reads: no later frame restores
    // from the previous-frame copy, so none is made.
    bool previousNeeded = true;
    std::unique_ptr<PixImageGIF> background;
    std::unique_ptr<PixImage> previous;
    std::unique_ptr<PixImage> trueColourImage;
};
