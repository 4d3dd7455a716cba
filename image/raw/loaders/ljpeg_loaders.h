#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Lossless JPEG frames mapped onto the raw frame (with vertical slices).
void jpeg_lossless_load_raw(raw_context* p);
// Reduced-resolution frames of luma and chroma.
void canon_small_raw_load_raw(raw_context* p);
// DNG: lossless JPEG tiles, and uncompressed or bit-packed samples.
void adobe_dng_load_raw_ljpeg(raw_context* p);
void adobe_dng_load_raw_nc(raw_context* p);
// Stores the sample(s) at the cursor for raw position (row, col).
void dng_store_pixel(raw_context* p, int row, int col, const uint16_t** cursor);
// Black from the masked columns' sums; evens out the two column parities.
void canon_margin_black(raw_context* p, double dark[2]);

}  // namespace raw
