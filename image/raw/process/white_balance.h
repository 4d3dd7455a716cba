#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Chooses the channel multipliers, subtracts black and scales white to 65535.
void scale_colors(raw_context* p);
// Full-size mosaic and merged greens, ready for interpolation.
void pre_interpolate(raw_context* p);

}  // namespace raw
