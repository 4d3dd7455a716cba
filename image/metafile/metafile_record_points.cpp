#include "image/metafile/metafile_record_points.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "image/metafile/metafile_gradient_layout.h"
#include "image/metafile/metafile_record.h"

namespace {

// After the type and the size: EMR_LINETO's point; for the other records
// the recorder's bounds (16 bytes), then the point count and the points;
// for the polypolylines and polypolygons the figure count, the point count
// (at 28), each figure's count, then the points. EMR_GRADIENTFILL's vertices
// as GradientLayout places them.
constexpr size_t kLineToPointAt = 8;
constexpr size_t kPointCountAt = 24;
constexpr size_t kPointsAt = 28;
constexpr size_t kFigureCountAt = 24;
constexpr size_t kFigureCountsAt = 32;

// Up to `count` points of `pointBytes` (8: two 32-bit values, 4: two 16-bit
// ones), `stride` bytes apart from `offset`, as long as the record holds
// them.
std::vector<POINT> readPoints(const MetafileRecordView& view, uint64_t offset, uint64_t count, size_t pointBytes,
                              size_t stride)
{
    std::vector<POINT> points;
    for (uint64_t i = 0; i < count && view.Has(offset + i * stride, pointBytes); ++i) {
        const size_t at = static_cast<size_t>(offset + i * stride);
        points.push_back(POINT{view.PointX(at, pointBytes), view.PointY(at, pointBytes)});
    }
    return points;
}

// Where each kind of record keeps its points: where they start, their
// size and stride, and whether each figure has a count of its own.
struct PointsLayout {
    DWORD type;
    size_t pointsAt;
    size_t pointBytes;
    size_t stride;
    bool countPerFigure;
};
constexpr PointsLayout kLayouts[] = {
    {EMR_POLYBEZIER, kPointsAt, 8, 8, false},
    {EMR_POLYGON, kPointsAt, 8, 8, false},
    {EMR_POLYLINE, kPointsAt, 8, 8, false},
    {EMR_POLYBEZIERTO, kPointsAt, 8, 8, false},
    {EMR_POLYLINETO, kPointsAt, 8, 8, false},
    {EMR_POLYDRAW, kPointsAt, 8, 8, false},
    {EMR_POLYBEZIER16, kPointsAt, 4, 4, false},
    {EMR_POLYGON16, kPointsAt, 4, 4, false},
    {EMR_POLYLINE16, kPointsAt, 4, 4, false},
    {EMR_POLYBEZIERTO16, kPointsAt, 4, 4, false},
    {EMR_POLYLINETO16, kPointsAt, 4, 4, false},
    {EMR_POLYDRAW16, kPointsAt, 4, 4, false},
    {EMR_POLYPOLYLINE, kFigureCountsAt, 8, 8, true},
    {EMR_POLYPOLYGON, kFigureCountsAt, 8, 8, true},
    {EMR_POLYPOLYLINE16, kFigureCountsAt, 4, 4, true},
    {EMR_POLYPOLYGON16, kFigureCountsAt, 4, 4, true},
};

}  // namespace

std::vector<std::vector<POINT>> recordPointFigures(const ENHMETARECORD& record)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    std::vector<std::vector<POINT>> figures;
    if (record.iType == EMR_LINETO) {
        figures.push_back(readPoints(view, kLineToPointAt, 1, 8, 8));
        return figures;
    }
    if (record.iType == EMR_GRADIENTFILL) {
        const GradientLayout layout = gradientLayout(view);
        if (layout.drawn()) {
            figures.push_back(
                readPoints(view, GradientLayout::kVerticesAt, layout.vertices, 8, GradientLayout::kVertexBytes));
        }
        return figures;
    }
    const auto layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                     [&](const PointsLayout& entry) { return entry.type == record.iType; });
    if (layout == std::end(kLayouts)) {
        return figures;
    }
    if (!layout->countPerFigure) {
        figures.push_back(readPoints(view, layout->pointsAt, view.U32(kPointCountAt), layout->pointBytes,
                                     layout->stride));
        return figures;
    }
    const uint64_t count = view.U32(kFigureCountAt);
    uint64_t pointAt = layout->pointsAt + count * 4;
    for (uint64_t figure = 0; figure < count && view.Has(kFigureCountsAt + figure * 4, 4); ++figure) {
        const uint64_t points = view.U32(static_cast<size_t>(kFigureCountsAt + figure * 4));
        figures.push_back(readPoints(view, pointAt, points, layout->pointBytes, layout->stride));
        pointAt += points * layout->stride;
    }
    return figures;
}
