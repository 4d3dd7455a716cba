#pragma once

#include <windows.h>

#include <cstdint>

#include "image/core/pix_image.h"

struct PixFormatEntry;
struct BmpReadContext;

// Windows and OS/2 bitmaps: 1-, 4-, 8-, 16-, 24- and 32-bit pixels, RLE8 and
// RLE4, bit fields, top-down rows, and data without the 14-byte file header
// (a bare BITMAPINFOHEADER).
class PixImageBMP : public PixImage {
public:
    PixImageBMP();

    // With escapeCode -1 on entry, reads the header only: width, height and
    // typeId 1, no pixels.
    bool Decode(PixFile* stream);

    // Reads an info header of any version as a BITMAPINFOHEADER and leaves
    // the stream where the palette (or the bit-field masks) would start.
    // `masks`, when given, receives four words: the red, green, blue and
    // alpha masks of a header long enough to carry them (0 otherwise).
    bool ReadInfoHeader(PixFile* stream, BITMAPINFOHEADER& header, uint32_t* masks = nullptr);

    // RLE8 and RLE4 data into the pixel data, rows from the bottom; never
    // writes past the picture.
    void DecodeRle8(PixFile& stream);
    void DecodeRle4(PixFile& stream);

private:
    bool ReadPicture(BmpReadContext& context);
    void ReadPalette(BmpReadContext& context);
    bool ReadPixels(BmpReadContext& context);
    // Whether the bytes after the headers could hold the rows the header
    // declares, before the picture is reserved.
    bool DataCanFillPicture(BmpReadContext& context);
    // 32-bit pixels carry alpha without bit fields (the fourth byte); 16-
    // and 32-bit pixels with bit fields whose header gives an alpha mask.
    static bool WillHaveAlpha(const BmpReadContext& context);
    bool ReadBitfieldPixels(BmpReadContext& context, uint32_t bits);
    // The alpha plane from 16- or 32-bit pixel words through the alpha mask.
    void ReadAlphaThroughMask(const BYTE* words, uint32_t bits, uint32_t alphaMask);
    bool Finish(const char* message);
};

const PixFormatEntry& pixFormatBmp();
