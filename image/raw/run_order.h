#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// After identification: sizes the pixel buffer, refuses pictures the image
// could not hold or raw data the file cannot contain, and runs the loader.
void prepare_and_load(raw_context* p);
// White balance, interpolation, rotation, colour conversion and stretching.
void process_loaded_image(raw_context* p);

}  // namespace raw
