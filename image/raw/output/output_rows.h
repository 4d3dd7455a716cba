#pragma once

#include "image/raw/context/raw_context.h"

class PixImage;

namespace raw {

// Creates the 24-bit picture and fills it from the pixel buffer in output
// order, through the 8-bit gamma table; false when the image refused the size
// (its text stands).
bool write_output_rows(raw_context* p, PixImage& image);

}  // namespace raw
