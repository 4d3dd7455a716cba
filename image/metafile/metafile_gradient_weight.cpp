/*
 * Weighs a gradient record by the device pixels its shapes cover. The layout gives each shape's
 * corner indexes, the mapping takes the vertices they name to device points, and the clipped areas
 * are summed, so overlapping shapes count once each. The charge multiplies that sum by one rate
 * for the whole record.
 */
#include "image/metafile/metafile_gradient_weight.h"

#include <cmath>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_device_polygon.h"
#include "image/metafile/metafile_gradient_layout.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_points.h"

namespace {

double boxAreaOn(const std::vector<DevicePoint>& corners, const RECT& area)
{
    DeviceBox box;
    for (const DevicePoint& corner : corners) {
        box.add(corner.x, corner.y);
    }
    return box.pixelsOn(area);
}

}  // namespace

double gradientDevicePixels(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    const GradientLayout layout = gradientLayout(view);
    if (record.iType != EMR_GRADIENTFILL || !layout.drawn()) {
        return 0;
    }
    // The vertices the record holds, as the one point reader reads them.
    const std::vector<POINT> stored = recordPointFigures(record).front();
    double pixels = 0;
    std::vector<DevicePoint> points;
    // The offset of the next shape's first corner is where this one ends: with 4 vertices,
    // triangle 0 takes bytes 100 to 112. A shape count larger than the record holds therefore
    // stops here.
    for (uint64_t shape = 0; shape < layout.shapes && view.Has(layout.cornerAt(shape + 1, 0), 0); ++shape) {
        points.clear();
        for (uint64_t corner = 0; corner < layout.corners; ++corner) {
            const uint64_t index = view.U32(static_cast<size_t>(layout.cornerAt(shape, corner)));
            // An index past the stored vertices is dropped, which leaves the shape a corner short.
            if (index < stored.size()) {
                const POINT& vertex = stored[static_cast<size_t>(index)];
                points.push_back(DevicePoint{mapping.deviceX(vertex.x, vertex.y), mapping.deviceY(vertex.x, vertex.y)});
            }
        }
        // A triangle that lost a corner is weighed by the box of those left.
        pixels += layout.triangles && points.size() == 3 ? polygonPixelsOn(points, area) : boxAreaOn(points, area);
    }
    return pixels;
}

double gradientChargeNanoseconds(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    // An unknown mode gets the rectangle rate too, but its pixels are 0.
    const double rate = gradientLayout(view).triangles ? kGradientTriangleNanosecondsPerPixel
                                                       : kGradientRectangleNanosecondsPerPixel;
    return gradientDevicePixels(record, mapping, area) * rate;
}
