#include "image/metafile/metafile_fill_weight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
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

// The figures' edges in groups whose rows' edges can cross: figures that
// share no row, or whose columns lie apart on the rows they share, keep
// their edges in the same order on every row, so the player sorts each
// group's edges apart from the others'. Bands of figures that share rows,
// and in each band the figures whose columns meet, make a group.
std::vector<std::vector<EdgeSpan>> crossingGroups(const std::vector<DeviceBox>& boxes,
                                                  const std::vector<std::vector<EdgeSpan>>& figureSpans)
{
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Splits `members` where no box reaches the next one along, from `low`
    // to `high`, handing `each` the runs of boxes that meet.
    auto joinWhereTheyMeet = [&](std::vector<size_t>& members, auto low, auto high, auto&& each) {
        std::sort(members.begin(), members.end(), [&](size_t a, size_t b) { return low(boxes[a]) < low(boxes[b]); });
        size_t first = 0;
        double reach = -std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < members.size(); ++i) {
            if (i > first && low(boxes[members[i]]) > reach) {
                each(std::vector<size_t>(members.begin() + static_cast<std::ptrdiff_t>(first),
                                         members.begin() + static_cast<std::ptrdiff_t>(i)));
                first = i;
            }
            reach = i == first ? high(boxes[members[i]]) : std::max(reach, high(boxes[members[i]]));
        }
        if (first < members.size()) {
            each(std::vector<size_t>(members.begin() + static_cast<std::ptrdiff_t>(first), members.end()));
        }
    };
    // An edge spans its rows and the row after its last: so do the bands.
    auto top = [](const DeviceBox& box) { return box.top; };
    auto bottom = [](const DeviceBox& box) { return box.bottom + 1; };
    auto left = [](const DeviceBox& box) { return box.left; };
    auto right = [](const DeviceBox& box) { return box.right + 1; };
    std::vector<std::vector<EdgeSpan>> groups;
    joinWhereTheyMeet(order, top, bottom, [&](std::vector<size_t> band) {
        joinWhereTheyMeet(band, left, right, [&](const std::vector<size_t>& members) {
            groups.emplace_back();
            for (size_t member : members) {
                groups.back().insert(groups.back().end(), figureSpans[member].begin(), figureSpans[member].end());
            }
        });
    });
    return groups;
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
double edgeTableSteps(const std::vector<std::vector<EdgeSpan>>& figureSpans)
{
    std::vector<double> startRows;
    for (const std::vector<EdgeSpan>& spans : figureSpans) {
        for (const EdgeSpan& span : spans) {
            startRows.push_back(std::floor(span.top));
        }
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
    double regionRows = 0;
    double pixels = 0;
    std::vector<std::vector<EdgeSpan>> figureSpans;
    std::vector<DeviceBox> figureBoxes;
    std::vector<DevicePoint> corners;
    DeviceBox box;
    for (const OutlineFigure& figure : outline.figures) {
        const size_t count = figure.points.size();
        if (count < 2) {
            continue;
        }
        corners.clear();
        DeviceBox figureBox;
        double figureRows = 0;
        for (const POINT& point : figure.points) {
            corners.push_back(DevicePoint{mapping.deviceX(point.x, point.y), mapping.deviceY(point.x, point.y)});
            figureBox.add(corners.back().x, corners.back().y);
        }
        std::vector<EdgeSpan> spans;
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
        box.add(figureBox.left, figureBox.top);
        box.add(figureBox.right, figureBox.bottom);
        figureBoxes.push_back(figureBox);
        figureSpans.push_back(std::move(spans));
    }
    if (figureSpans.empty()) {
        return OutlineWeight{};
    }
    double crossings = 0;
    for (const std::vector<EdgeSpan>& group : crossingGroups(figureBoxes, figureSpans)) {
        crossings += crossingSquaredRows(group);
    }
    const double nanoseconds = edgeRows * kFillNanosecondsPerEdgeRow +
                               crossings * kFillNanosecondsPerCrossingSquared +
                               edgeTableSteps(figureSpans) * kFillNanosecondsPerEdgeTableStep +
                               std::min(pixels, box.pixelsOn(area)) * kPlainFillNanosecondsPerPixel;
    return OutlineWeight{true, nanoseconds, regionRows * kFillRegionBytesPerEdgeRow};
}
