#pragma once

#include <cstdint>

#include "image/core/pix_image.h"

struct PixFormatEntry;
struct IcoReadContext;
struct IcoWritePlan;

// Windows icon and cursor files: reads the entry chosen by frameIndex (a
// bitmap of up to 256 pixels a side with its AND mask, which a 32-bit entry
// with alpha leaves aside, or an embedded PNG of any size) and writes a
// picture as an icon with one entry (an embedded PNG when a side exceeds 255
// pixels).
class PixImageICO : public PixImage {
public:
    PixImageICO();

    bool Decode(PixFile* stream);
    bool Encode(PixFile* stream);

    // Where the next image's data would start while writing.
    uint32_t imageOffset = 0;

private:
    bool ReadDirectory(IcoReadContext& context);
    // Stands the reader at the chosen entry's data and ends it after them.
    bool SeekToEntry(IcoReadContext& context);
    // An entry whose data start with PNG's signature holds a PNG stream, and
    // so does one of size 0 x 0 whose data start with no bitmap header; the
    // reader stays where it stood.
    bool EntryHoldsPng(IcoReadContext& context);
    bool DecodeEntryPng(IcoReadContext& context, PixImage& png);
    bool ReadHeaderOnly(IcoReadContext& context);
    // The entry's BITMAPINFOHEADER, in the host's byte order.
    bool ReadBitmapHeader(IcoReadContext& context, BITMAPINFOHEADER& fileHeader);
    bool ReadEmbeddedPng(IcoReadContext& context);
    bool ReadBitmapEntry(IcoReadContext& context);
    bool ReadColourData(IcoReadContext& context, uint16_t fileBitCount);
    void ApplyAndMask(const BYTE* mask, uint32_t maskRowBytes);
    void SeparateMaskedPixels(const BYTE* mask, uint32_t maskRowBytes);

    bool WriteBitmapEntry(PixFile& stream, const IcoWritePlan& plan);
    bool WriteColourData(PixFile& stream, const IcoWritePlan& plan);
    bool WriteAndMask(PixFile& stream, const IcoWritePlan& plan);

    bool Fail(const char* message);
};

const PixFormatEntry& pixFormatIco();
