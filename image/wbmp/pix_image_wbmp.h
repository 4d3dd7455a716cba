#pragma once

#include <cstdint>

#include "image/core/pix_image.h"

class PixStreamReader;
struct PixFormatEntry;

// Wireless bitmap, type 0: a 1-bit picture, 0 black and 1 white, rows top
// first, each padded to a whole byte.
class PixImageWBMP : public PixImage {
public:
    PixImageWBMP();

    // With escapeCode -1 on entry, reads the header only: width, height and
    // typeId 9.
    bool Decode(PixFile* stream);

    // A multi-byte integer: 7 bits per byte, most significant first, the top
    // bit set on every byte but the last. False at the end of the stream and
    // for a value beyond 32 bits.
    static bool ReadMultiByte(PixStreamReader& reader, uint32_t& value);

private:
    bool Fail(const char* message);
};

const PixFormatEntry& pixFormatWbmp();
