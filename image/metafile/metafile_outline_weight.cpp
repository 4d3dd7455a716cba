#include "image/metafile/metafile_outline_weight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_fill_weight.h"
#include "image/metafile/metafile_record_points.h"

Outline closedPathOutline(HDC dc)
{
    Outline outline;
    const int count = GetPath(dc, nullptr, nullptr, 0);
    if (count <= 0) {
        return outline;
    }
    std::vector<POINT> points(static_cast<size_t>(count));
    std::vector<BYTE> kinds(static_cast<size_t>(count));
    const int read = GetPath(dc, points.data(), kinds.data(), count);
    for (int i = 0; i < read; ++i) {
        if (kinds[i] == PT_MOVETO || outline.figures.empty()) {
            outline.figures.emplace_back();
        }
        OutlineFigure& figure = outline.figures.back();
        figure.points.push_back(points[i]);
        figure.closed = figure.closed || (kinds[i] & PT_CLOSEFIGURE) != 0;
        outline.curved = outline.curved || (kinds[i] & ~PT_CLOSEFIGURE) == PT_BEZIERTO;
    }
    return outline;
}

Outline recordOutline(const ENHMETARECORD& record, POINT position)
{
    const DWORD type = record.iType;
    const bool fromPosition = type == EMR_LINETO || type == EMR_POLYLINETO || type == EMR_POLYLINETO16;
    const bool closed =
        type == EMR_POLYGON || type == EMR_POLYGON16 || type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
    Outline outline;
    for (std::vector<POINT>& points : recordPointFigures(record)) {
        if (fromPosition) {
            points.insert(points.begin(), position);
        }
        outline.figures.push_back(OutlineFigure{std::move(points), closed});
    }
    return outline;
}

OutlineWeight outlineWeight(const Outline& outline, const DeviceMapping& mapping, const RECT& area, bool filled,
                            double strokePixels)
{
    const bool stroked = strokePixels != 0;
    if (stroked && outline.curved) {
        return OutlineWeight{false, 0, 0};
    }
    // Each segment of a stroke is widened into a band the pen's width longer
    // than the segment's rows.
    double segmentRows = 0;
    // Each figure's widened segments are joined into the region of the
    // figures before it: weighed by the square of the rows those figures'
    // segments span.
    double joinedRowsSquared = 0;
    DeviceBox box;
    for (const OutlineFigure& figure : outline.figures) {
        joinedRowsSquared += segmentRows * segmentRows;
        const size_t count = figure.points.size();
        for (size_t i = 0; i < count; ++i) {
            const POINT& from = figure.points[i];
            const POINT& to = figure.points[(i + 1) % count];
            const double fromY = mapping.deviceY(from.x, from.y);
            const double toY = mapping.deviceY(to.x, to.y);
            box.add(mapping.deviceX(from.x, from.y), fromY);
            if (count >= 2 && (i + 1 < count || figure.closed)) {
                segmentRows += std::fabs(toY - fromY) + strokePixels;
            }
        }
    }
    OutlineWeight weight = filled ? fillWeight(outline, mapping, area) : OutlineWeight{};
    // What a fill paints its weight counts; a stroke, or an outline drawn
    // with a thin pen, paints within its box.
    if (stroked || !filled) {
        weight.nanoseconds += box.pixelsOn(area, stroked ? strokePixels / 2 : 0) * kPlainFillNanosecondsPerPixel;
    }
    if (stroked) {
        weight.nanoseconds += segmentRows * kStrokeNanosecondsPerSegmentRow;
        weight.regionBytes += segmentRows * kStrokeRegionBytesPerSegmentRow;
        weight.nanoseconds += joinedRowsSquared * kStrokeNanosecondsPerJoinedRowSquared;
    }
    return weight;
}

OutlineWeight wideCurveWeight(double left, double top, double right, double bottom, const DeviceMapping& mapping,
                              double strokePixels)
{
    const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    double perimeter = 0;
    DeviceBox box;
    for (int i = 0; i < 4; ++i) {
        const double* from = corners[i];
        const double* to = corners[(i + 1) % 4];
        perimeter += std::hypot(mapping.deviceX(to[0], to[1]) - mapping.deviceX(from[0], from[1]),
                                mapping.deviceY(to[0], to[1]) - mapping.deviceY(from[0], from[1]));
        box.add(mapping.deviceX(from[0], from[1]), mapping.deviceY(from[0], from[1]));
    }
    const double boxRows = box.bottom - box.top;
    const double sweptRows = boxRows + strokePixels * kWidePenCurveRowsPerPenPixel + kWidePenCurveExtraRows;
    return OutlineWeight{true, perimeter * sweptRows * kWidePenCurveNanosecondsPerPixelRow,
                         (boxRows + strokePixels) * kStrokeRegionBytesPerSegmentRow};
}
