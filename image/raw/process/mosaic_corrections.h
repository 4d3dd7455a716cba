#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Replaces the dead pixels that a text list names (column, row, dead-since
// time per line) with the mean of their same-colour neighbours. Without a
// file name the list is looked for as "/.badpixels" in the current folder
// and each folder above it.
void fix_bad_pixels(raw_context* p, const char* file_name);
// Subtracts a 16-bit binary PGM dark frame of the picture's size; problems
// with the file are reported on the standard error stream and leave the
// picture alone.
void subtract(raw_context* p, const char* file_name);
// Wavelet noise reduction of the mosaic by noise_threshold; leaves
// white_level and black_level on the scale it worked at.
void wavelet_denoise(raw_context* p);
// One pass of the a-trous "hat" filter with mirrored ends: out[i] =
// 2 in[i] + in[i - scale] + in[i + scale], input elements `stride` apart.
void hat_filter(float* out, const float* in, int stride, int length, int scale);

}  // namespace raw
