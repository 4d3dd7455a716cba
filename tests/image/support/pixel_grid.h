#pragma once

#include <cstdint>
#include <vector>

class PixImage;

namespace image_test {

// A picture's pixels as rows listed top to bottom, the way a table in a test
// reads: each value is a palette index, or 0xRRGGBB for 24-bit pictures.
using PixelGrid = std::vector<std::vector<uint32_t>>;

// Writes the grid into an image of the grid's size (created by the caller).
void fillGrid(PixImage& image, const PixelGrid& rows);
// Reads the image back in the same form.
PixelGrid readGrid(const PixImage& image);
// The alpha plane, top row first.
void fillAlphaGrid(PixImage& image, const PixelGrid& rows);
PixelGrid readAlphaGrid(const PixImage& image);

// Grey value v as 0xRRGGBB.
constexpr uint32_t grey(uint32_t v)
{
    return (v << 16) | (v << 8) | v;
}

}  // namespace image_test
