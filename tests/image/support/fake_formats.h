#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/format/pix_format_registry.h"

namespace image_test {

// Stand-in formats for the dispatch: a picture is a 2-byte magic, width and
// height (16-bit little-endian) and width x height blue-green-red pixels,
// rows bottom-up without padding. Pixel (x, y) is (x, y, x + y).
//   "B1" BMP (1)   "TH" JPEG (3, throws once it sees its magic)
//   "I5" ICO (5, multi-frame; writes too)   "P4" PNG (4; writes too)
//   "J2" JPEG 2000 (11-15, answers type 13)   "PS" PSD (20)
const PixFormatRegistry& fakeFormats();

struct FakeTrial {
    std::string format;
    int32_t startPosition;
    int32_t frameIndex;
    int32_t escapeCode;
};
// Every decoder run since the last clear, in order.
std::vector<FakeTrial>& fakeTrials();
// Whether the last fake encoder ran on a ghost.
bool& fakeEncoderSawGhost();

std::string fakePicture(const char* magic, uint16_t width, uint16_t height);

}  // namespace image_test
