#pragma once

#include <cstdio>

#include "image/raw/context/raw_context.h"

namespace raw {

// Copy the uncompressed thumbnail the stream stands at into `output` as a
// PPM or PGM picture. A thumbnail larger than the rest of the file is
// reported as damaged data and nothing is written.
void ppm_thumb(raw_context* p, FILE* output);
// One byte plane per colour, written interleaved.
void layer_thumb(raw_context* p, FILE* output);
// 16-bit 5-6-5 samples.
void rollei_thumb(raw_context* p, FILE* output);

}  // namespace raw
