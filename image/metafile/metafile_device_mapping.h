#pragma once

#include <windows.h>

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
