#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Decides whether the stream is a raw file this decoder reads: on return
// raw_count is 0 when it is not, and raw_loader names the loader when it is.
void identify_raw_file(raw_context* p);

// The per-camera rules that run after the maker defaults; the first that
// matches applies. Answers whether one did.
bool apply_camera_rules(raw_context* p, const char* header, int32_t file_size);
// The colour matrix of a camera by "make model" prefix; nothing without one.
void camera_matrix_for(raw_context* p, const char* make, const char* model);
// One of the four fixed camera-to-RGB tables (0 to 3) of cameras without a
// matrix row; clears keep_raw_color.
void fixed_camera_matrix(raw_context* p, int index);

}  // namespace raw
