#pragma once

#include <windows.h>

#include <cstdint>

#include "image/core/pix_image.h"

struct PixFormatEntry;

// Vector metafiles played onto a bitmap by GDI: a placeable WMF (22-byte
// header in front of a standard metafile) is converted to an enhanced
// metafile, an EMF file is loaded as it is. The picture has the screen's
// depth (32 becomes 24), the window background where the metafile does not
// paint, and at most 4000 pixels on either side.
class PixImageWMF : public PixImage {
public:
    // The placeable header, little-endian in the file.
    struct PlaceableHeader {
        uint32_t key;
        uint16_t handle;
        int16_t left;
        int16_t top;
        int16_t right;
        int16_t bottom;
        uint16_t unitsPerInch;
        uint32_t reserved;
        uint16_t checksum;
    };
    static constexpr int32_t kLargestSide = 4000;

    PixImageWMF();

    // With escapeCode -1 on entry, answers the metafile's size before the
    // 4000-pixel clamp, typeId 10 and "output dimensions returned".
    bool Decode(PixFile* stream);

    // Null unless the stream holds a placeable WMF that GDI accepts.
    static HENHMETAFILE LoadPlaceableMetafile(PixFile* stream, PlaceableHeader& header);
    static HENHMETAFILE LoadEnhancedMetafile(PixFile* stream, ENHMETAHEADER& header);
    // The checksum matches and the units per inch lie in 1..2540.
    static bool CheckPlaceableHeader(const PlaceableHeader& header);
    static void ClampSize(int32_t& width, int32_t& height);

private:
    bool Fail(const char* message);
    bool Render(HENHMETAFILE metafile, int32_t width, int32_t height);
};

const PixFormatEntry& pixFormatWmf();
