#include "image/metafile/metafile_fill_weight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_device_polygon.h"

namespace {

// The rows an edge spans on the device, from `top` to `bottom`.
struct EdgeSpan {
    double top, bottom;
};

// The sum over the device rows of the square of the edges each row crosses:
// a sweep down the edges' ends.
double crossingSquaredRows(const std::vector<EdgeSpan>& spans)
{
    std::vector<std::pair<double, int>> ends;
    ends.reserve(spans.size() * 2);
    for (const EdgeSpan& span : spans) {
        ends.emplace_back(span.top, 1);
        ends.emplace_back(span.bottom, -1);
    }
    std::sort(ends.begin(), ends.end());
    double sum = 0;
    double crossing = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        if (i > 0) {
            sum += crossing * crossing * (ends[i].first - ends[i - 1].first);
        }
        crossing += ends[i].second;
    }
    return sum;
}

// Whether every point of `points` lies on one line (or there are fewer than
// three), exactly, in the logical integers: a mapping keeps points on a line.
bool allOnOneLine(const std::vector<POINT>& points)
{
    const POINT& origin = points.front();
    size_t apart = 1;
    while (apart < points.size() && points[apart].x == origin.x && points[apart].y == origin.y) {
        ++apart;
    }
    if (apart >= points.size()) {
        return true;
    }
    const int64_t dx = int64_t{points[apart].x} - origin.x;
    const int64_t dy = int64_t{points[apart].y} - origin.y;
    return std::all_of(points.begin() + static_cast<std::ptrdiff_t>(apart), points.end(), [&](const POINT& point) {
        return dx * (int64_t{point.y} - origin.y) == dy * (int64_t{point.x} - origin.x);
    });
}

}  // namespace

OutlineWeight fillWeight(const Outline& outline, const DeviceMapping& mapping, const RECT& area)
{
    double edgeRows = 0;
    double regionRows = 0;
    double pixels = 0;
    std::vector<EdgeSpan> spans;
    std::vector<DevicePoint> corners;
    DeviceBox box;
    for (const OutlineFigure& figure : outline.figures) {
        const size_t count = figure.points.size();
        if (count < 2) {
            continue;
        }
        corners.clear();
        double figureRows = 0;
        for (const POINT& point : figure.points) {
            corners.push_back(DevicePoint{mapping.deviceX(point.x, point.y), mapping.deviceY(point.x, point.y)});
            box.add(corners.back().x, corners.back().y);
        }
        for (size_t i = 0; i < count; ++i) {
            const double fromY = corners[i].y;
            const double toY = corners[(i + 1) % count].y;
            figureRows += std::fabs(toY - fromY) + 1;
            spans.push_back(EdgeSpan{std::min(fromY, toY), std::max(fromY, toY) + 1});
        }
        edgeRows += figureRows;
        if (!allOnOneLine(figure.points)) {
            regionRows += figureRows;
            pixels += polygonPixelsOn(corners, area);
        }
    }
    if (spans.empty()) {
        return OutlineWeight{};
    }
    const double crossings = crossingSquaredRows(spans);
    // The edge table: each edge placed among the rows, at most as many as
    // there are edges, that start before it.
    const double edges = static_cast<double>(spans.size());
    const double tableSteps = edges * std::min(edges, box.bottom - box.top + 1);
    const double nanoseconds = edgeRows * kFillNanosecondsPerEdgeRow +
                               crossings * kFillNanosecondsPerCrossingSquared +
                               tableSteps * kFillNanosecondsPerEdgeTableStep +
                               std::min(pixels, box.pixelsOn(area)) * kPlainFillNanosecondsPerPixel;
    return OutlineWeight{true, nanoseconds, regionRows * kFillRegionBytesPerEdgeRow};
}
