#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// `value` within the range of `a` and `b`, in either order.
inline int clampBetween(int value, int a, int b)
{
    const int low = a < b ? a : b;
    const int high = a < b ? b : a;
    return value < low ? low : (value > high ? high : value);
}

// Fills the colours of the pixels within `border` of an edge from their
// 3 x 3 neighbourhood.
void interpolate_border(raw_context* p, int border);
void bilinear_interpolate(raw_context* p);
// Threshold-based variable number of gradients, over a bilinear start.
void vng_interpolate(raw_context* p);
// Patterned pixel grouping: green along the smoother of the two axes, then
// the colour differences.
void ppg_demosaic(raw_context* p);
// Adaptive homogeneity-directed: horizontal and vertical candidates, the more
// homogeneous one in CIELab taken per pixel; tile by tile.
void ahd_interpolate(raw_context* p);

}  // namespace raw
