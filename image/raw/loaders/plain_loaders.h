#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Uncompressed and simply packed layouts.
void unpacked_load_raw(raw_context* p);
void packed_12bit_load_raw(raw_context* p);
void eight_bit_load_raw(raw_context* p);
void nokia_load_raw(raw_context* p);
void olympus_e300_load_raw(raw_context* p);
void canon_10bit_load_raw(raw_context* p);
void casio_10bit_load_raw(raw_context* p);
void nikon_interlaced_load_raw(raw_context* p);
void minolta_rd_load_raw(raw_context* p);

// Zero samples become the mean of the non-zero same-colour samples of their
// 5 x 5 neighbourhood.
void fill_zero_pixels(raw_context* p);

// Probes that tell camera variants apart (1 = yes).
int canon_s2_probe(raw_context* p);
int nikon_compressed_probe(raw_context* p);
int nikon_e995_probe(raw_context* p);
int nikon_e2100_probe(raw_context* p);
// Renames the camera by a code in its data; answers nothing.
void nikon_e3700_probe(raw_context* p);
int minolta_z2_probe(raw_context* p);

}  // namespace raw
