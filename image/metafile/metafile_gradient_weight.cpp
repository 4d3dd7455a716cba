#include "image/metafile/metafile_gradient_weight.h"

#include <cmath>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_points.h"

namespace {

// After the bounds: the vertex count, the shape count and the mode; then the
// 16-byte vertices (read by recordPointFigures), then each shape's vertex
// indexes.
constexpr size_t kVertexCountAt = 24;
constexpr size_t kShapeCountAt = 28;
constexpr size_t kModeAt = 32;
constexpr size_t kVerticesAt = 36;
constexpr uint64_t kVertexBytes = 16;

struct DevicePoint {
    double x, y;
};

// The part of `polygon` on the inner side of the line where `coordinate`
// (x or y) of a point equals `limit`: below it when `below`.
std::vector<DevicePoint> clipPolygon(const std::vector<DevicePoint>& polygon, double DevicePoint::*coordinate,
                                     double limit, bool below)
{
    std::vector<DevicePoint> inside;
    const auto isInside = [&](const DevicePoint& point) {
        return below ? point.*coordinate <= limit : point.*coordinate >= limit;
    };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const DevicePoint& from = polygon[i];
        const DevicePoint& to = polygon[(i + 1) % polygon.size()];
        if (isInside(from)) {
            inside.push_back(from);
        }
        if (isInside(from) != isInside(to)) {
            const double t = (limit - from.*coordinate) / (to.*coordinate - from.*coordinate);
            inside.push_back(DevicePoint{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
    }
    return inside;
}

// The area of the triangle within `area`.
double triangleAreaOn(std::vector<DevicePoint> polygon, const RECT& area)
{
    polygon = clipPolygon(polygon, &DevicePoint::x, area.left, false);
    polygon = clipPolygon(polygon, &DevicePoint::x, area.right, true);
    polygon = clipPolygon(polygon, &DevicePoint::y, area.top, false);
    polygon = clipPolygon(polygon, &DevicePoint::y, area.bottom, true);
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const DevicePoint& from = polygon[i];
        const DevicePoint& to = polygon[(i + 1) % polygon.size()];
        twice += from.x * to.y - to.x * from.y;
    }
    // Written so that a transform gone to NaN counts as the whole picture.
    const double whole = static_cast<double>(area.right - area.left) * (area.bottom - area.top);
    return std::fabs(twice) / 2 <= whole ? std::fabs(twice) / 2 : whole;
}

double boxAreaOn(const std::vector<DevicePoint>& corners, const RECT& area)
{
    DeviceBox box;
    for (const DevicePoint& corner : corners) {
        box.add(corner.x, corner.y);
    }
    return box.pixelsOn(area);
}

bool isTriangleGradient(const MetafileRecordView& view)
{
    return view.U32(kModeAt) == GRADIENT_FILL_TRIANGLE;
}

}  // namespace

double gradientDevicePixels(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    if (record.iType != EMR_GRADIENTFILL) {
        return 0;
    }
    const std::vector<POINT> stored = recordPointFigures(record).front();
    const uint64_t vertices = view.U32(kVertexCountAt);
    const uint64_t shapes = view.U32(kShapeCountAt);
    const bool triangles = isTriangleGradient(view);
    const uint64_t corners = triangles ? 3 : 2;
    const uint64_t shapesAt = kVerticesAt + vertices * kVertexBytes;
    double pixels = 0;
    std::vector<DevicePoint> points;
    for (uint64_t shape = 0; shape < shapes && view.Has(shapesAt + (shape + 1) * corners * 4, 0); ++shape) {
        points.clear();
        for (uint64_t corner = 0; corner < corners; ++corner) {
            const uint64_t index = view.U32(static_cast<size_t>(shapesAt + (shape * corners + corner) * 4));
            if (index < stored.size()) {
                const POINT& vertex = stored[static_cast<size_t>(index)];
                points.push_back(DevicePoint{mapping.deviceX(vertex.x, vertex.y), mapping.deviceY(vertex.x, vertex.y)});
            }
        }
        pixels += triangles && points.size() == 3 ? triangleAreaOn(points, area) : boxAreaOn(points, area);
    }
    return pixels;
}

double gradientChargeNanoseconds(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    const double rate =
        isTriangleGradient(view) ? kGradientTriangleNanosecondsPerPixel : kGradientRectangleNanosecondsPerPixel;
    return gradientDevicePixels(record, mapping, area) * rate;
}
