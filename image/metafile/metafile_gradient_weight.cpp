#include "image/metafile/metafile_gradient_weight.h"

#include <cmath>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_gradient_layout.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_points.h"

namespace {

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
    for (uint64_t shape = 0; shape < layout.shapes && view.Has(layout.cornerAt(shape + 1, 0), 0); ++shape) {
        points.clear();
        for (uint64_t corner = 0; corner < layout.corners; ++corner) {
            const uint64_t index = view.U32(static_cast<size_t>(layout.cornerAt(shape, corner)));
            if (index < stored.size()) {
                const POINT& vertex = stored[static_cast<size_t>(index)];
                points.push_back(DevicePoint{mapping.deviceX(vertex.x, vertex.y), mapping.deviceY(vertex.x, vertex.y)});
            }
        }
        pixels += layout.triangles && points.size() == 3 ? triangleAreaOn(points, area) : boxAreaOn(points, area);
    }
    return pixels;
}

double gradientChargeNanoseconds(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    const double rate = gradientLayout(view).triangles ? kGradientTriangleNanosecondsPerPixel
                                                       : kGradientRectangleNanosecondsPerPixel;
    return gradientDevicePixels(record, mapping, area) * rate;
}
