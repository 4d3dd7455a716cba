#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image_test {

// One frame of a GIF put together byte by byte.
struct GifFrameSpec {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    std::string localTable;  // red, green, blue triples; a power of two of them
    bool interlaced = false;
    // Graphic control: -1 for none.
    int transparentIndex = -1;
    int disposal = -1;
    std::vector<uint8_t> indices;  // rows top first, in file order
};

struct GifSpec {
    uint16_t width = 1;
    uint16_t height = 1;
    std::string globalTable;
    std::vector<GifFrameSpec> frames;
};

// The image data of `indices`: minimum code size, LZW sub-blocks, terminator.
std::string gifImageData(const std::vector<uint8_t>& indices, int minimumCodeSize);
std::string buildGif(const GifSpec& spec);
// A table of n colours: entry i is (i * 16, 255 - i * 16, i).
std::string gifColourTable(int n);

}  // namespace image_test
