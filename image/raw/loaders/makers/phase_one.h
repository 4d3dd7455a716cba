#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// The 64-bit reader of the Phase One and Hasselblad codes: -1 resets, 0
// reads nothing, at most 32 bits at once. Its state lives in the context.
unsigned phase_one_read_bits(raw_context* p, int n);

// 16-bit samples scrambled with two keys, and variable-length differences
// with per-row black values; both end with the sensor correction.
void phase_one_load_raw(raw_context* p);
void phase_one_load_raw_c(raw_context* p);
void phase_one_correct(raw_context* p);
void phase_one_flat_field(raw_context* p, int is_float, int planes);
// The stored sample at a visible position, 0 outside the image.
unsigned phase_one_pixel_at(raw_context* p, int row, int col);

// Hasselblad pairs of lossless JPEG differences, Leaf tiles and planes,
// Sinar four-shot frames and Imacon RGB.
void hasselblad_huffman_load_raw(raw_context* p);
void leaf_hdr_load_raw(raw_context* p);
void sinar_4shot_load_raw(raw_context* p);
void imacon_rgb_load_raw(raw_context* p);

}  // namespace raw
