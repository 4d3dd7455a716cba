#pragma once

#include <windows.h>

#include <optional>

#include "image/metafile/metafile_outline_weight.h"

// The player keeps a path in device pixels as its records drew it, and fills
// it (or makes it the clip) as it stands there, whatever mapping or world
// transform a later record sets; it flattens the path's curves, glyph
// outlines among them, into lines before it scans them.
//
// GDI's path code holds device coordinates of 32 bits, and works on the
// differences between them: a path of glyph outlines laid out 2^31 pixels
// away brings the player down, dividing INT_MIN by -1, when it is
// flattened, filled, stroked or made the clip, while lines a billion pixels
// away play (measured under Wine). Within 2^30 pixels of the origin every
// difference fits. (Curves flatten right only within 2^27 pixels; past it
// they flatten to points wrapped about, which the player and the weigher
// read alike.) So no path holding a point beyond 2^30 is handed to GDI to
// work on.
constexpr double kPathMostDeviceCoordinate = 1073741824.0;

// The path closed on `dc` as GDI holds it before any flattening, in device
// pixels, counted from a copy of the device context's state: whether every
// point lies within kPathMostDeviceCoordinate of the origin (a Bézier stays
// inside its control points' hull), the most points GDI's flattening can
// make of it, and its chords: each figure through its points on the path
// (lines' ends and Béziers' ends), which the flattening passes through, so
// that a fill of the chords scans no more than the flattened path. Out of
// range when the state cannot be copied.
struct DevicePathCount {
    bool withinRange = false;
    bool curved = false;
    double flattenedPoints = 0;
    Outline chords;
};
DevicePathCount countDevicePath(HDC dc);

// The most segments GDI's flattening makes of one Bézier whose control
// points span `span` device pixels along x or y (measured under Wine over
// curves of 1 to 2^27 pixels: 8 segments at 16 pixels, 68 at 1,024, 176 at
// 4,096, 256 from some 30,000 pixels on, never more).
double mostSegmentsOfCurve(double span);

// The path closed on `dc` as the player will fill it: in device pixels, its
// curves flattened by the player's own flattening. Read from a copy of the
// device context's state, so that the path and the mapping GDI holds are
// left as they are. Empty when no path is closed; none when the state cannot
// be copied or the path passes the range GDI's path code holds.
std::optional<Outline> flattenedDevicePath(HDC dc);
