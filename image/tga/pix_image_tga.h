#pragma once

#include <cstdint>

#include "image/core/pix_image.h"

class PixStreamReader;
struct PixFormatEntry;

// Truevision TGA: colour-mapped, true-colour and grey pictures, raw or
// run-length encoded, 8, 15, 16, 24 or 32 bits per pixel, either line order
// and either column order. 15/16/32-bit colour files become 24-bit pictures;
// a 32-bit file's fourth byte becomes the alpha plane. A 16-bit grey file (a
// grey byte and an alpha byte a pixel) becomes an 8-bit grey picture with an
// alpha plane, and 32-bit colour-map entries give the palette their alpha.
class PixImageTGA : public PixImage {
public:
    // The 18-byte file header, 16-bit fields in host order.
    struct Header {
        uint8_t idLength;
        uint8_t colorMapType;
        uint8_t imageType;
        uint16_t colorMapFirst;
        uint16_t colorMapLength;
        uint8_t colorMapEntryBits;
        uint16_t xOrigin;
        uint16_t yOrigin;
        uint16_t width;
        uint16_t height;
        uint8_t pixelDepth;
        uint8_t descriptor;
    };
    // The pending packet header value meaning "read a new one".
    static constexpr uint8_t kNoPendingPacket = 0xFF;
    // How one pixel is stored in the file.
    enum class PixelLayout { kIndex8, kColour555, kColour24, kColour32, kGreyAlpha16 };
    static PixelLayout LayoutOf(const Header& header);

    PixImageTGA();

    // With escapeCode -1 on entry, checks the header and returns width,
    // height and typeId 7 without pixels.
    bool Decode(PixFile* stream);

    // Reads `count` raw pixels of the file's layout into `row` from column
    // `firstColumn` on; `fileLine` is the bitmap row the line lands on.
    void ExpandRawLine(BYTE* row, PixStreamReader& reader, int32_t count, int32_t fileLine, int32_t firstColumn,
                       PixelLayout layout);
    // Expands one line of packets; a packet crossing the line's end leaves
    // its remainder as the returned pending header for the next line.
    uint8_t ExpandRleLine(BYTE* row, const Header& header, PixStreamReader& reader, int32_t fileLine,
                          uint8_t pendingPacket);

private:
    bool Fail(const char* message);
    bool ReadColorMap(const Header& header, PixStreamReader& reader);
    void ReadRunPixel(PixStreamReader& reader, PixelLayout layout, BYTE* pixel, BYTE* alpha);
    // 32-bit pixels: colour into the row, the fourth byte to `alpha` (null: nowhere).
    void ExpandBgraPixels(BYTE* row, PixStreamReader& reader, int32_t count, BYTE* alpha);
    // 16-bit grey pixels: the grey byte into the row, the alpha byte to `alpha`.
    static void ExpandGreyAlphaPixels(BYTE* row, PixStreamReader& reader, int32_t count, BYTE* alpha);
    // A picture whose every alpha byte is 0 was written without alpha.
    void DropAlphaPlaneWhenAllClear();
};

const PixFormatEntry& pixFormatTga();
