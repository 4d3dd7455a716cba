#pragma once

#include <windows.h>

#include "ui/core/layout/layout_geometry.h"

namespace SkinUI {

// The band of `rect` that drags a layout's edge: with size n >= 0 the last n
// pixels along the axis (the bottom or right edge moves), with n < 0 the
// first -n pixels (the top or left edge moves).
RECT SeparatorBand(LayoutAxis axis, int size, const RECT& rect);

struct SeparatorLimits {
    int minimum = 0;     // the layout's minimum height (vertical) or width
    int maximum = 9999;  // and maximum
};

// One mouse move of a drag. `last` is the previous mouse point and becomes
// `point`; the moving edge of `bounds` follows the move within the limits.
// False when the move is ignored and `bounds` is unchanged.
bool DragSeparator(LayoutAxis axis, int size, SeparatorLimits limits, POINT& last, POINT point, RECT& bounds);

}  // namespace SkinUI
