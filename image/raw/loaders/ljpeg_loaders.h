#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// Lossless JPEG frames mapped onto the raw frame (with vertical slices).
void jpeg_lossless_load_raw(raw_context* p);
// Reduced-resolution frames of luma and chroma.
void canon_small_raw_load_raw(raw_context* p);
// DNG: lossless JPEG tiles, and uncompressed or bit-packed samples.
void adobe_dng_load_raw_ljpeg(raw_context* p);
void adobe_dng_load_raw_nc(raw_context* p);
// The tiles adobe_dng_load_raw_nc walks: width 0 when it reads the frame's
// own rows. Each row of a tile is read whole, padding past the frame included.
struct dng_plain_tiles {
    unsigned width;
    unsigned height;
};
dng_plain_tiles dng_plain_tiling(const raw_context* p);
// The samples adobe_dng_load_raw_nc reads for each pixel.
size_t dng_plain_samples_per_pixel(const raw_context* p);
// The bytes of the file adobe_dng_load_raw_nc reads for a row of `samples`.
uint64_t dng_plain_row_bytes(const raw_context* p, uint64_t samples);
// Stores the sample(s) at the cursor for raw position (row, col).
void dng_store_pixel(raw_context* p, int row, int col, const uint16_t** cursor);
// Black from the masked columns' sums; evens out the two column parities.
void canon_margin_black(raw_context* p, double dark[2]);

}  // namespace raw
