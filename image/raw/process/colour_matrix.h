#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Camera-to-XYZ (color_count rows) to camera_to_rgb and the daylight
// multipliers; clears keep_raw_color.
void camera_matrix_from_xyz(raw_context* p, const double camera_xyz[4][3]);
// out = (in^T in)^-1 in^T, transposed, for `size` rows of three.
void pseudo_inverse(const double (*in)[3], double (*out)[3], int size);

}  // namespace raw
