#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/raw/context/raw_context.h"
#include "support/raw_session.h"

namespace image_test {

// A decoder context whose pixel buffer holds a width x height mosaic (one
// entry per pixel, no shrink), as a loader leaves it.
struct MosaicCanvas {
    RawSession session{""};
    raw::raw_context* p;

    // R G / G B; pass 0xB4B4B4B4 for the second green as colour 3.
    MosaicCanvas(int width, int height, unsigned pattern = 0x94949494u);
    // A copy of the whole pixel buffer.
    std::vector<uint16_t> snapshot() const;
};

// A known picture: three 16-bit channels per pixel.
struct TruthPicture {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> rgb;

    uint16_t at(int row, int col, int c) const { return rgb[(static_cast<size_t>(row) * width + col) * 3 + c]; }
    uint16_t& at(int row, int col, int c) { return rgb[(static_cast<size_t>(row) * width + col) * 3 + c]; }
};

// Flat fields of everyday colours split by a vertical, a horizontal and a
// diagonal edge and a disc: every edge sharp from one pixel to the next.
TruthPicture edgePicture(int width, int height);
// A smooth gradient in each channel.
TruthPicture smoothPicture(int width, int height);

// Each position of the canvas takes the truth's value in its own colour.
void sampleMosaic(raw::raw_context* p, const TruthPicture& truth);

// Reproducible noise: a sum of uniform draws, roughly normal, of the given
// standard deviation.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : state_(seed) {}
    double next(double sigma);

private:
    uint32_t state_;
};

// A binary 16-bit PGM (P5) with `header` between the magic and the samples
// (for example "\n# dark\n64 48\n65535\n").
std::string pgmFile(const std::string& header, const std::vector<uint16_t>& samples);

}  // namespace image_test
