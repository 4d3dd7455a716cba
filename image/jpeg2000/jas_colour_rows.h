#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "image/jpeg2000/jas_colour_layout.h"
#include "image/jpeg2000/jas_component_on_grid.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_sample_scale.h"

// Writes one picture row of a layout's colour components (red, green and
// blue, or sYCC) as 24-bit blue-green-red pixels, samples above 8 bits
// shifted down, coarser components spread over the picture's grid. Each
// pixel's samples are read before its bytes are written, and no byte past
// the row's 3 x width is touched.
class JasColourRowWriter {
public:
    JasColourRowWriter(const JasColourLayout& layout, bool ycc);

    // Picture row y, counted from the top.
    void Store(int32_t y, BYTE* out);

private:
    const JasComponent& red_;
    JasComponentOnGrid redRows_;
    JasComponentOnGrid greenRows_;
    JasComponentOnGrid blueRows_;
    JasSampleScale scale_;
    bool ycc_;
    bool plain_;
};

// Writes a layout's colour components as 24-bit blue-green-red rows, bottom
// row first as a DIB holds them: `pixels` is the bottom row, rows lie
// `stride` bytes apart. Samples above 8 bits are shifted down.
void jasStoreColourRows(const JasColourLayout& layout, bool ycc, BYTE* pixels, size_t stride);
