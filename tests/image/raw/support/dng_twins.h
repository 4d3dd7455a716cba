#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/raw_file_writer.h"

namespace image_test {

// Samples of `bits` bits that follow no pattern, the same for the same seed.
std::vector<uint16_t> noiseSamples(size_t count, int bits, uint32_t seed);

// A colour filter frame of such 16-bit samples, stored plain in one strip.
DngSpec noiseFrame(int width, int height, uint32_t seed);

// How far two mosaics of the same size differ.
struct Difference {
    int samples = 0;
    int largest = 0;
};
Difference differenceOf(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b);

// A one-sample-a-pixel mosaic as the loader stored it, row by row over the
// visible frame, and the seeks and stream calls its loading took
// (identification not counted; a byte read alone is one call). A file that
// is not loaded adds a test failure.
struct LoadedMosaic {
    std::vector<uint16_t> samples;
    uint64_t seeks = 0;
    uint64_t calls = 0;
    unsigned corrupt = 0;
};
LoadedMosaic loadMosaic(const std::string& file);

// A file decoded the way a user's program does: its size and its rows as
// bytes, top first, or the error that refused it.
struct DecodedPicture {
    bool decoded = false;
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
};
DecodedPicture decodePicture(const std::string& file);

// The rows in which two decoded pictures differ; all of them when their sizes do.
int differingRows(const DecodedPicture& a, const DecodedPicture& b);

}  // namespace image_test
