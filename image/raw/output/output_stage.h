#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

void fuji_rotate(raw_context* p);
// Gamma constants, output profile, colour conversion and histogram.
void convert_to_rgb(raw_context* p);
// Resamples non-square pixels to square.
void stretch(raw_context* p);
// The 8-bit output table with the automatic white point.
void build_gamma_lut(raw_context* p, uint8_t table[0x10000]);
// Index in pixels of output position (row, col) after orientation.
int flipped_index(const raw_context* p, int row, int col);

}  // namespace raw
