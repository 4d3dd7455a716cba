#pragma once

#include <cstdint>

#include "image/core/pix_image.h"

struct PixFormatEntry;

// ZSoft PCX, run-length encoded: 1, 2, 4 or 8 bits in one plane (palette
// from the header, or the 256-colour table after the pixels), 2 to 4 planes
// of 1 bit (4-bit pictures of up to 16 colours from the header), and 3 or 4
// planes of 8 bits (colour, the fourth plane as alpha).
class PixImagePCX : public PixImage {
public:
    // The 128-byte header; 16-bit fields in host order.
    struct Header {
        uint8_t manufacturer;
        uint8_t version;
        uint8_t encoding;
        uint8_t bitsPerPixel;
        int16_t xMin;
        int16_t yMin;
        int16_t xMax;
        int16_t yMax;
        uint16_t horizontalDpi;
        uint16_t verticalDpi;
        uint8_t colorMap[48];
        uint8_t reserved;
        uint8_t planes;
        uint16_t bytesPerLine;
        uint16_t paletteInfo;
    };

    PixImagePCX();

    // With escapeCode -1 on entry, checks the header and returns width,
    // height and typeId 8 without pixels.
    bool Decode(PixFile* stream);

private:
    bool Fail(const char* message);
    bool CreatePicture(const Header& header, int32_t width, int32_t height);
    bool StoreRows(const Header& header, const BYTE* planes, int32_t width, int32_t height);
};

// One plane's packed bytes to one index per pixel (8, 4, 2 or 1 bits, top
// bits first); `pixels` takes bytesPerLine x 8 / bitsPerPixel values.
bool PCX_UnpackPixels(BYTE* pixels, const BYTE* packed, uint32_t bytesPerLine, uint32_t bitsPerPixel);
// 1-bit planes to 4-bit indices: plane n adds 2^n. `pixels` takes
// bytesPerLine x 8 values. Refuses anything but 1 bit in at most 4 planes.
bool PCX_PlanesToPixels(BYTE* pixels, const BYTE* planes, uint32_t bytesPerLine, uint32_t planeCount,
                        uint32_t bitsPerPixel);

const PixFormatEntry& pixFormatPcx();
