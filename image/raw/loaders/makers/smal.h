#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// A coded stretch of samples: from `first` (a sample index) at `offset`.
struct smal_segment {
    uint32_t first;
    uint32_t offset;
};

void smal_read_segment(raw_context* p, const smal_segment segment[2], unsigned hole_mask);
void smal_single_segment_load_raw(raw_context* p);
void smal_multi_segment_load_raw(raw_context* p);
void smal_fill_holes(raw_context* p, unsigned hole_mask);

}  // namespace raw
