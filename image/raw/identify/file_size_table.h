#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// Names the camera of a headerless raw file by the file's size; leaves make
// and model as they are when no camera writes files of that size.
void identify_by_file_size(raw_context* p, int32_t file_size);

}  // namespace raw
