#pragma once

#include "little_endian.h"

#include <cstdint>
#include <string>

namespace image_test {


// A bitmap put together byte by byte: optional 14-byte file header, an info
// header of `headerSize` bytes (the OS/2 layout for 12), palette, masks,
// pixel data. The data offset points right after the masks.
struct BmpSpec {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t sizeImage = 0;
    int32_t pixelsPerMetre = 0;
    uint32_t headerSize = 40;
    bool fileHeader = true;
    std::string palette;
    std::string masks;
    std::string pixels;
};
std::string buildBmp(const BmpSpec& spec);

}  // namespace image_test
