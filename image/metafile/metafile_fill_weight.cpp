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

// The sum over the device rows of the pairs (each edge with each other one)
// of the edges each row crosses: a sweep down the edges' ends. A row of n
// edges pays n(n - 1), besides the n rows of its edges.
double crossingPairRows(const std::vector<EdgeSpan>& spans)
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
            sum += crossing * (crossing - 1) * (ends[i].first - ends[i - 1].first);
        }
        crossing += ends[i].second;
    }
    return sum;
}

// The distinct start rows of the edges placed so far in the player's table,
// by their rank among all the start rows: how many lie above a row, in
// logarithmic steps (a tree of counts by rank).
class PlacedStartRows {
public:
    explicit PlacedStartRows(size_t rows) : counts_(rows + 1, 0), placed_(rows, false) {}

    uint64_t above(size_t rank) const
    {
        uint64_t count = 0;
        for (size_t i = rank; i > 0; i -= i & (~i + 1)) {
            count += counts_[i];
        }
        return count;
    }

    void place(size_t rank)
    {
        if (placed_[rank]) {
            return;
        }
        placed_[rank] = true;
        for (size_t i = rank + 1; i < counts_.size(); i += i & (~i + 1)) {
            ++counts_[i];
        }
    }

private:
    std::vector<uint64_t> counts_;
    std::vector<bool> placed_;
};

// The steps of placing each edge, in the order the player takes them, in
// its table of the rows edges start on, kept in order from the top: an
// edge walks past each row above its own that an edge placed before it
// starts on.
double edgeTableSteps(const std::vector<EdgeSpan>& spans)
{
    std::vector<double> startRows;
    startRows.reserve(spans.size());
    for (const EdgeSpan& span : spans) {
        startRows.push_back(std::floor(span.top));
    }
    std::vector<double> distinct = startRows;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    PlacedStartRows placed(distinct.size());
    double steps = 0;
    for (double row : startRows) {
        const auto rank =
            static_cast<size_t>(std::lower_bound(distinct.begin(), distinct.end(), row) - distinct.begin());
        steps += 1.0 + static_cast<double>(placed.above(rank));
        placed.place(rank);
    }
    return steps;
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
    double lineEdgeRows = 0;
    double regionRows = 0;
    double pixels = 0;
    // Every edge a row crosses is sorted with all the others, whichever
    // figure it comes from: 1,000 bars side by side in one path take seconds.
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
        if (allOnOneLine(figure.points)) {
            lineEdgeRows += figureRows;
        } else {
            edgeRows += figureRows;
            regionRows += figureRows;
            pixels += polygonPixelsOn(corners, area);
        }
    }
    if (spans.empty()) {
        return OutlineWeight{};
    }
    const double nanoseconds = edgeRows * kFillNanosecondsPerEdgeRow + lineEdgeRows * kFillNanosecondsPerLineEdgeRow +
                               crossingPairRows(spans) * kFillNanosecondsPerCrossingSquared +
                               edgeTableSteps(spans) * kFillNanosecondsPerEdgeTableStep +
                               std::min(pixels, box.pixelsOn(area)) * kPlainFillNanosecondsPerPixel;
    return OutlineWeight{true, nanoseconds, regionRows * kFillRegionBytesPerEdgeRow};
}
