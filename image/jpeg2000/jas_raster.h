#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "image/core/pix_pixel_block.h"

// What a reader of the JPEG 2000 family hands to PixImageJAS: the picture
// as separate components of integer samples, rows top first. Samples live
// either in planes the raster owns or in a library's own image, which
// `keeper` holds alive.
struct JasComponent {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t precision = 0;
    bool isSigned = false;
    // One sample for every stepX columns and stepY rows of the picture's
    // reference grid, the first at (left x stepX, top x stepY).
    uint32_t stepX = 1;
    uint32_t stepY = 1;
    uint32_t left = 0;
    uint32_t top = 0;
    // The file says this component is the picture's opacity.
    bool opacity = false;
    // width x height samples; null after a header-only read.
    const int32_t* samples = nullptr;
};

struct JasRaster {
    std::vector<JasComponent> components;
    // The colour components hold luma and two chroma differences (sYCC).
    bool ycc = false;
    // Left unfilled on allocation: every reader writes each sample or fails.
    std::vector<std::unique_ptr<int32_t[]>> planes;
    std::shared_ptr<void> keeper;
    // Set when the library holding component 0's plane can give it up: hands
    // the plane (4 bytes a sample, width x height of them) to the caller,
    // whose block frees it from then on; the samples stay where they are.
    std::function<PixPixelBlock()> releaseFirstPlane;

    // A new component with its own zeroed plane (none when headerOnly).
    int32_t* AddComponent(int32_t width, int32_t height, uint32_t precision, bool headerOnly);
};

// The largest side a reader takes, and the most samples a picture may hold:
// as many as the largest bitmap has bytes.
constexpr uint32_t kJasLargestSide = 0x7FFFFFFF;
constexpr uint64_t kJasMostSamples = 268435456;
// The most components a picture may have for the library to draw it.
constexpr size_t kJasMostComponents = 64;

// Bits needed to hold values up to maxValue (at least 1).
uint32_t jasPrecisionFor(uint32_t maxValue);
