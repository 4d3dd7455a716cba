#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Fills the colours of the pixels within `border` of an edge from their
// 3 x 3 neighbourhood.
void interpolate_border(raw_context* p, int border);
void bilinear_interpolate(raw_context* p);
// Threshold-based variable number of gradients, over a bilinear start.
void vng_interpolate(raw_context* p);

}  // namespace raw
