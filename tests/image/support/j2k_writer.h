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

// A progression order change in layer-resolution-component-position order:
// the packets of resolution levels [resolutionStart, resolutionEnd) of
// components [componentStart, componentEnd), in layers below layerEnd.
struct J2kProgressionChange {
    uint32_t resolutionStart = 0;
    uint32_t componentStart = 0;
    uint32_t layerEnd = 1;
    uint32_t resolutionEnd = 1;
    uint32_t componentEnd = 1;
};

// How a code stream is coded, beyond its samples.
struct J2kCoding {
    // Square tiles of this side; 0: one tile.
    uint32_t tileSide = 0;
    // Resolution levels (decomposition levels and one); small test pictures
    // must keep a sample at the smallest.
    int resolutions = 3;
    // Precincts of 2^n x 2^n at every resolution level; 0: the largest.
    int precinctExponent = 0;
    // Quality layers, the last one lossless.
    int layers = 1;
    // The first layer lossless, the others empty.
    bool allInTheFirstLayer = false;
    // Walked in this order, each packet at the first change that reaches it.
    std::vector<J2kProgressionChange> progressionChanges;
    // An SOP marker before every packet and an EPH marker after its header.
    bool packetMarkers = false;
    // Every coding pass ends a segment of its own.
    bool terminateEveryPass = false;
};

// A lossless JPEG 2000 code stream of the components, written by OpenJPEG,
// with no colour transform, in square tiles of `tileSide` (0: one tile);
// empty when OpenJPEG refuses.
std::string losslessCodeStream(int32_t width, int32_t height, uint32_t precision, bool isSigned,
                               const std::vector<J2kComponent>& components, uint32_t tileSide = 0);
std::string losslessCodeStream(int32_t width, int32_t height, uint32_t precision, bool isSigned,
                               const std::vector<J2kComponent>& components, const J2kCoding& coding);

}  // namespace image_test
