#pragma once

#include <windows.h>

#include <vector>

#include "image/metafile/metafile_device_mapping.h"

// A path filled, stroked or made the clip, a polygon, or lines drawn with a
// pen wider than a pixel cost the player by their outline rather than by
// what lands: it scans each edge of the outline row by row, however far
// those rows lie, into a region of what the outline covers, and sorts the
// edges each row crosses. A pen wider than a pixel widens each segment into
// a band and joins it into the region of the segments before it. So such a
// record is weighed before it plays by the device rows its edges span, the
// square of the edges each row crosses, the region each widened segment is
// joined into, and the pixels of the picture its box covers, at the rates
// of metafile_cost_rates.h, and the region it builds by those rows.

// An outline in logical units: runs of points, each closed or not.
struct OutlineFigure {
    std::vector<POINT> points;
    bool closed = false;
};
struct Outline {
    std::vector<OutlineFigure> figures;
    // Whether some points are a Bézier's control points. A filled curve's
    // edges span no more rows than its control points do, but a stroked one
    // is widened segment by segment of the player's own flattening, which
    // its control points cannot count (metafile_path_readback.h reads it).
    bool curved = false;
    // Whether a stroke is charged the player's joins of its widened segments
    // into one region: a path's, a curve's flattening, a record's several
    // figures. A line record of one figure, as drawing programs write each
    // stroke, is charged its rows alone (image/metafile/WEIGHING.md says
    // what that leaves unbounded).
    bool joinsCharged = true;
};

// The path closed on `dc`, as GetPath gives it.
Outline closedPathOutline(HDC dc);
// The lines a line record (EMR_LINETO, EMR_POLYLINE, EMR_POLYPOLYLINE and
// the like) draws, those drawn on from the current position starting at
// `position`, or the closed figures of a polygon record; its joins charged
// where it holds more than one figure.
Outline recordOutline(const ENHMETARECORD& record, POINT position);

// What the player spends on `outline` taken through `mapping` onto `area`:
// filled when `filled`, stroked when `strokePixels` (the pen's width on the
// device) is not 0. A stroked curve cannot be priced.
struct OutlineWeight {
    bool priced = true;
    double nanoseconds = 0;
    // The bytes of the region the player builds from the rows of each
    // filled edge and each stroked segment.
    double regionBytes = 0;
};
OutlineWeight outlineWeight(const Outline& outline, const DeviceMapping& mapping, const RECT& area, bool filled,
                            double strokePixels);

// `outline` filled as the box of its points, as an upright rectangle fills:
// the pixels of `area` the box covers, and no rows.
OutlineWeight boxFillWeight(const Outline& outline, const DeviceMapping& mapping, const RECT& area);

// An ellipse, arc, chord, pie or rounded rectangle in the logical box from
// (left, top) to (right, bottom), stroked with a pen `strokePixels` wide on
// the device: the player widens its outline point by point of its own
// flattening, each point costing rows of the shape's height and of the
// pen's width. It is weighed by the perimeter of its box taken through
// `mapping`, which no such curve's own perimeter passes, by the box's rows
// and the pen's.
OutlineWeight wideCurveWeight(double left, double top, double right, double bottom, const DeviceMapping& mapping,
                              double strokePixels);
