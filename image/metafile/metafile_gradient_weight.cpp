#include "image/metafile/metafile_gradient_weight.h"

#include <cmath>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_device_polygon.h"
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
        pixels += triangles && points.size() == 3 ? polygonPixelsOn(points, area) : boxAreaOn(points, area);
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
