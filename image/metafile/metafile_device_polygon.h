#pragma once

#include <windows.h>

#include <vector>

// A point in device pixels.
struct DevicePoint {
    double x, y;
};

// The pixels of `area` that a polygon through `corners` covers, whatever its
// fill mode: the areas of the triangles from its first corner to each of its
// edges, clipped to `area`, added without their signs. That is the polygon's
// own area when it is convex (a triangle, a thin turned strip), and never
// less than what either fill mode paints when it is not.
double polygonPixelsOn(const std::vector<DevicePoint>& corners, const RECT& area);
