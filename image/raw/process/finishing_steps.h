#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// median_passes rounds of a 3 x 3 median of red - green and blue - green.
void median_filter_passes(raw_context* p);
// Clipped highlights keep their brightness with the chroma of their clipped
// version, blended in an opponent colour space.
void highlight_blend(raw_context* p);
// Clipped channels rebuilt from the strongest channel and the ratio of
// nearby unclipped blocks.
void recover_highlights(raw_context* p);

}  // namespace raw
