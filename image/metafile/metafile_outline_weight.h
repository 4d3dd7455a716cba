#pragma once

#include <windows.h>

#include <vector>

#include "image/metafile/metafile_device_mapping.h"

// Far beyond the picture, a path filled or stroked, or lines drawn with a
// pen wider than a pixel, cost the player by their outline rather than by
// what lands: it scans each edge of the outline row by row, however far
// those rows lie, into a region of what the outline covers. So such a record
// is weighed before it plays, as a gradient is, by the device rows its edges
// span and the pixels of the picture its box covers, and charged against the
// playback budget. Wine's player, on a 4000 x 3000 picture (three runs
// each):
// - fills 9 to 12 ns a row for each edge of the outline (a triangle 4
//   million rows tall: 74 to 98 ms; a circle through the picture, 4 million
//   pixels in radius: 0.14 to 0.20 s, 12.5 million: 0.44 s);
// - strokes with a pen wider than a pixel some 35 ns a row for each segment
//   that crosses the picture, whatever the pen's width from 2 to 65536
//   pixels (a diagonal 1 million rows long: 38 ms, 4 million: 0.14 s, 8
//   million: 0.28 s), and 34 to 56 ns a row at 12.5 million rows (0.43 to
//   0.70 s, its region some 27 bytes a row, 340 MB);
// - paints the picture's pixels at under a nanosecond each.
// Wine skips the stroke's segments that miss the picture; they are charged
// all the same, since nothing says another player does.
// The charges lie at or above the most measured where the cost grows
// linearly, and a segment 12.5 million rows long is charged 0.6 s.
constexpr double kFillNanosecondsPerEdgeRow = 12.0;
constexpr double kStrokeNanosecondsPerSegmentRow = 48.0;
constexpr double kOutlineNanosecondsPerPixel = 1.0;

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
    // nothing here can count.
    bool curved = false;
};

// The path closed on `dc`, as GetPath gives it.
Outline closedPathOutline(HDC dc);
// The lines a line record (EMR_LINETO, EMR_POLYLINE, EMR_POLYPOLYLINE and
// the like) draws, those drawn on from the current position starting at
// `position`.
Outline lineRecordOutline(const ENHMETARECORD& record, POINT position);

// The nanoseconds the player spends on `outline` taken through `mapping`
// onto `area`: filled when `filled`, stroked when `strokePixels` (the pen's
// width on the device) is not 0. Infinite for a stroked curve.
double outlineChargeNanoseconds(const Outline& outline, const DeviceMapping& mapping, const RECT& area, bool filled,
                                double strokePixels);
