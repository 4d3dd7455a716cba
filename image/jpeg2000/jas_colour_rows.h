#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_sample_scale.h"

// Writes one picture row of three components of one size and precision (red,
// green and blue, or sYCC) as 24-bit blue-green-red pixels, samples above 8
// bits shifted down. Each pixel's samples are read before its bytes are
// written, and no byte past the row's 3 x width is touched.
class JasColourRowWriter {
public:
    explicit JasColourRowWriter(const JasRaster& raster);

    // Picture row y, counted from the top.
    void Store(int32_t y, BYTE* out) const;

private:
    const JasComponent& red_;
    const JasComponent& green_;
    const JasComponent& blue_;
    JasSampleScale scale_;
    bool ycc_;
    bool plain_;
};

// Writes three components of one size and precision (red, green and blue, or
// sYCC) as 24-bit blue-green-red rows, bottom row first as a DIB holds them:
// `pixels` is the bottom row, rows lie `stride` bytes apart. Samples above
// 8 bits are shifted down.
void jasStoreColourRows(const JasRaster& raster, BYTE* pixels, size_t stride);
