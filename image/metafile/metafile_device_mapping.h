#pragma once

#include <windows.h>

#include <algorithm>
#include <limits>

// How a device context takes logical coordinates to device pixels as it
// stands: its world transform, then its window-to-viewport mapping, as one
// affine map: x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct DeviceMapping {
    double m11, m12, m21, m22, dx, dy;

    static DeviceMapping of(HDC dc);

    double deviceX(double x, double y) const { return x * m11 + y * m21 + dx; }
    double deviceY(double x, double y) const { return x * m12 + y * m22 + dy; }
    // The device length of one logical unit along x or along y, whichever
    // is longer.
    double longestUnitStep() const;
};

// A box in device pixels grown point by point; empty until a point is added.
struct DeviceBox {
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    void add(double x, double y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }

    // The pixels of `area` the box covers, grown by `margin` on each side.
    double pixelsOn(const RECT& area, double margin = 0) const
    {
        const double width = std::min<double>(right + margin, area.right) - std::max<double>(left - margin, area.left);
        const double height = std::min<double>(bottom + margin, area.bottom) - std::max<double>(top - margin, area.top);
        return width > 0 && height > 0 ? width * height : 0;
    }
};
