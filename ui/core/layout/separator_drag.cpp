#include "ui/core/layout/separator_drag.h"

#include <algorithm>

namespace SkinUI {

RECT SeparatorBand(LayoutAxis axis, int size, const RECT& rect)
{
    RECT band = rect;
    if (axis == LayoutAxis::Vertical) {
        if (size >= 0) {
            band.top = std::max(rect.bottom - size, rect.top);
        } else {
            band.bottom = std::min(rect.top - size, rect.bottom);
        }
    } else if (size >= 0) {
        band.left = rect.right - size;
    } else {
        band.right = rect.left - size;
    }
    return band;
}

bool DragSeparator(LayoutAxis axis, int size, SeparatorLimits limits, POINT& last, POINT point, RECT& bounds)
{
    // Work along the axis: `low` and `high` are the edges, `at` the mouse.
    const bool vertical = axis == LayoutAxis::Vertical;
    const int delta = vertical ? point.y - last.y : point.x - last.x;
    const int at = vertical ? point.y : point.x;
    last = point;
    LONG& low = vertical ? bounds.top : bounds.left;
    LONG& high = vertical ? bounds.bottom : bounds.right;
    // The horizontal separator holds its edge while the mouse is outside its
    // band; the vertical one's thresholds lie the band's size beyond the edge.
    const int reach = vertical ? size : -size;

    const int extent = high - low;
    int newLow = low;
    int newHigh = high;
    if (size >= 0) {
        if ((delta > 0 && at < high + reach) || (delta < 0 && at > high)) {
            return false;
        }
        newHigh += delta;
    } else {
        if ((delta > 0 && at < low) || (delta < 0 && at > low + reach)) {
            return false;
        }
        newLow += delta;
    }

    const auto setExtent = [&](int wanted) {
        if (size >= 0) {
            newHigh = newLow + wanted;
        } else {
            newLow = newHigh - wanted;
        }
    };
    if (newHigh - newLow <= limits.minimum) {
        if (extent <= limits.minimum) {
            return false;
        }
        setExtent(limits.minimum);
    }
    if (newHigh - newLow >= limits.maximum) {
        if (extent >= limits.maximum) {
            return false;
        }
        setExtent(limits.maximum);
    }
    low = newLow;
    high = newHigh;
    return true;
}

}  // namespace SkinUI
