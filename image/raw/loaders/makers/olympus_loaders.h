#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// An adaptive prefix code of differences from a gradient predictor.
void olympus_adaptive_load_raw(raw_context* p);

}  // namespace raw
