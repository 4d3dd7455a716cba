#include "image/metafile/metafile_device_polygon.h"

#include <cmath>
#include <cstddef>

namespace {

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

}  // namespace

double polygonPixelsOn(const std::vector<DevicePoint>& corners, const RECT& area)
{
    std::vector<DevicePoint> polygon = clipPolygon(corners, &DevicePoint::x, area.left, false);
    polygon = clipPolygon(polygon, &DevicePoint::x, area.right, true);
    polygon = clipPolygon(polygon, &DevicePoint::y, area.top, false);
    polygon = clipPolygon(polygon, &DevicePoint::y, area.bottom, true);
    double twice = 0;
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        const DevicePoint& origin = polygon[0];
        const DevicePoint& from = polygon[i];
        const DevicePoint& to = polygon[i + 1];
        twice += std::fabs((from.x - origin.x) * (to.y - origin.y) - (to.x - origin.x) * (from.y - origin.y));
    }
    // Written so that a transform gone to NaN counts as the whole picture.
    const double whole = static_cast<double>(area.right - area.left) * (area.bottom - area.top);
    return twice / 2 <= whole ? twice / 2 : whole;
}
