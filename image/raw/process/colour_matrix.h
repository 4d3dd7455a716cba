#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Linear sRGB (D65) to XYZ, rows X, Y, Z.
inline constexpr double kSrgbToXyz[3][3] = {
    {0.412453, 0.357580, 0.180423}, {0.212671, 0.715160, 0.072169}, {0.019334, 0.119193, 0.950227}};

// Camera-to-XYZ (color_count rows) to camera_to_rgb and the daylight
// multipliers; clears keep_raw_color.
void camera_matrix_from_xyz(raw_context* p, const double camera_xyz[4][3]);
// out = (in^T in)^-1 in^T, transposed, for `size` rows of three.
void pseudo_inverse(const double (*in)[3], double (*out)[3], int size);

}  // namespace raw
