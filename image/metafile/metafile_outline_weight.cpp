#include "image/metafile/metafile_outline_weight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_record.h"

namespace {

// After the type and the size: EMR_LINETO's point; for the polylines the
// recorder's bounds, then the point count and the points; for the
// polypolylines the line count, the point count (at 28), each line's
// count, then the points.
constexpr size_t kLineToPointAt = 8;
constexpr size_t kPointCountAt = 24;
constexpr size_t kPointsAt = 28;
constexpr size_t kLineCountAt = 24;
constexpr size_t kLineCountsAt = 32;

// Up to `count` points of `pointBytes` (8: two 32-bit values, 4: two 16-bit
// ones) from `offset`, as long as the record holds them.
void addPoints(const MetafileRecordView& view, OutlineFigure& figure, uint64_t offset, uint64_t count,
               size_t pointBytes)
{
    for (uint64_t i = 0; i < count && view.Has(offset + i * pointBytes, pointBytes); ++i) {
        const size_t at = static_cast<size_t>(offset + i * pointBytes);
        figure.points.push_back(POINT{view.PointX(at, pointBytes), view.PointY(at, pointBytes)});
    }
}

}  // namespace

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

Outline lineRecordOutline(const ENHMETARECORD& record, POINT position)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    Outline outline;
    const DWORD type = record.iType;
    const bool fromPosition = type == EMR_LINETO || type == EMR_POLYLINETO || type == EMR_POLYLINETO16;
    const bool shortPoints = type == EMR_POLYLINE16 || type == EMR_POLYLINETO16 || type == EMR_POLYPOLYLINE16;
    const size_t pointBytes = shortPoints ? 4 : 8;
    if (type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYLINE16) {
        const uint64_t lines = view.U32(kLineCountAt);
        uint64_t pointAt = kLineCountsAt + lines * 4;
        for (uint64_t line = 0; line < lines && kLineCountsAt + line * 4 < record.nSize; ++line) {
            const uint64_t count = view.U32(static_cast<size_t>(kLineCountsAt + line * 4));
            outline.figures.emplace_back();
            addPoints(view, outline.figures.back(), pointAt, count, pointBytes);
            pointAt += count * pointBytes;
        }
        return outline;
    }
    outline.figures.emplace_back();
    OutlineFigure& figure = outline.figures.back();
    if (fromPosition) {
        figure.points.push_back(position);
    }
    if (type == EMR_LINETO) {
        addPoints(view, figure, kLineToPointAt, 1, 8);
    } else if (type == EMR_POLYLINE || type == EMR_POLYLINETO || type == EMR_POLYLINE16 || type == EMR_POLYLINETO16) {
        addPoints(view, figure, kPointsAt, view.U32(kPointCountAt), pointBytes);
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
    // A fill closes every figure; each segment of a stroke is widened into
    // a band the pen's width longer than the segment's rows.
    double edgeRows = 0;
    double segmentRows = 0;
    DeviceBox box;
    for (const OutlineFigure& figure : outline.figures) {
        const size_t count = figure.points.size();
        for (size_t i = 0; i < count; ++i) {
            const POINT& from = figure.points[i];
            const POINT& to = figure.points[(i + 1) % count];
            const double fromY = mapping.deviceY(from.x, from.y);
            const double rows = std::fabs(mapping.deviceY(to.x, to.y) - fromY);
            box.add(mapping.deviceX(from.x, from.y), fromY);
            if (count < 2) {
                continue;
            }
            edgeRows += rows + 1;
            if (i + 1 < count || figure.closed) {
                segmentRows += rows + strokePixels;
            }
        }
    }
    const double pixels = box.pixelsOn(area, stroked ? strokePixels / 2 : 0);
    const double filledRows = filled ? edgeRows : 0;
    const double strokedRows = stroked ? segmentRows : 0;
    return OutlineWeight{true,
                         filledRows * kFillNanosecondsPerEdgeRow + strokedRows * kStrokeNanosecondsPerSegmentRow +
                             pixels * kPlainFillNanosecondsPerPixel,
                         filledRows * kFillRegionBytesPerEdgeRow + strokedRows * kStrokeRegionBytesPerSegmentRow};
}
