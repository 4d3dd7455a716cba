#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Diagonal Fuji sensors, stored along one diagonal, into the frame rotated
// by 45 degrees.
void fuji_load_raw(raw_context* p);
// 10-bit samples whose high bits of every five are gathered into extra ones.
void rollei_packed_load_raw(raw_context* p);

}  // namespace raw
