#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// The routine of a loader, or null when this decoder does not carry it.
raw_routine loader_routine(raw_loader_id id);

// The fewest bits of the file that the loader takes for each pixel of the
// visible frame when it reads plain samples (uncompressed or simply packed);
// 0 for coded layouts, and for the plain ones whose visible frame is not one
// stored sample per pixel or whose short rows are part of the format.
unsigned plain_bits_per_pixel(const raw_context* p);

}  // namespace raw
