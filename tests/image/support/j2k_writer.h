#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image_test {

// One component of a picture to encode: every `subsampling`-th column and
// row of the picture, rows top first, (width + s - 1) / s samples a row.
struct J2kComponent {
    uint32_t subsampling = 1;
    std::vector<int32_t> samples;
};

// A lossless JPEG 2000 code stream of the components, written by OpenJPEG,
// with no colour transform, in square tiles of `tileSide` (0: one tile);
// empty when OpenJPEG refuses.
std::string losslessCodeStream(int32_t width, int32_t height, uint32_t precision, bool isSigned,
                               const std::vector<J2kComponent>& components, uint32_t tileSide = 0);

}  // namespace image_test
