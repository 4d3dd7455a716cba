#include "image/metafile/metafile_outline_weight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_fill_weight.h"
#include "image/metafile/metafile_record_points.h"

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

Outline recordOutline(const ENHMETARECORD& record, POINT position)
{
    const DWORD type = record.iType;
    const bool fromPosition = type == EMR_LINETO || type == EMR_POLYLINETO || type == EMR_POLYLINETO16;
    const bool closed =
        type == EMR_POLYGON || type == EMR_POLYGON16 || type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
    Outline outline;
    for (std::vector<POINT>& points : recordPointFigures(record)) {
        if (fromPosition) {
            points.insert(points.begin(), position);
        }
        outline.figures.push_back(OutlineFigure{std::move(points), closed});
    }
    outline.joinsCharged = outline.figures.size() > 1;
    return outline;
}

namespace {

// Calls `visit(from, to)` for each segment the player draws of `figure`:
// from each point to the next, and back to the first where it is closed.
template <typename Visit>
void forEachSegment(const OutlineFigure& figure, Visit visit)
{
    const size_t count = figure.points.size();
    for (size_t i = 0; count >= 2 && i < count && (i + 1 < count || figure.closed); ++i) {
        visit(figure.points[i], figure.points[(i + 1) % count]);
    }
}

// The device box of `outline`'s points taken through `mapping`.
DeviceBox deviceBoxOf(const Outline& outline, const DeviceMapping& mapping)
{
    DeviceBox box;
    for (const OutlineFigure& figure : outline.figures) {
        for (const POINT& point : figure.points) {
            box.add(mapping.deviceX(point.x, point.y), mapping.deviceY(point.x, point.y));
        }
    }
    return box;
}

// The region a wide-pen stroke builds, as the player joins each widened
// segment into it: a rectangle in each row for each separate span.
// Segments running on in one direction of rows lie side by side in each
// row, so they add a span to a row only where the run first crosses it; a
// turn or a new figure may add one to every row it crosses again. And no
// row holds more spans than pen-wide ones with gaps between fit across the
// box, nor does the region reach past the box's rows. Each join copies the
// region so far.
class JoinedRegion {
public:
    JoinedRegion(const DeviceBox& box, double strokePixels)
        : mostRows_((box.bottom - box.top + strokePixels + 1) *
                    ((box.right - box.left + strokePixels) / (strokePixels + 1) + 1)),
          strokePixels_(strokePixels)
    {
    }

    // The segment from `fromY` to `toY` joined.
    void join(double fromY, double toY)
    {
        const double rows = std::fabs(toY - fromY);
        const int direction = toY > fromY ? 1 : toY < fromY ? -1 : 0;
        if (direction != 0 && direction != runDirection_) {
            startRun();
            runDirection_ = direction;
        }
        const double regionRows = std::min(closedRuns_ + runRows_, mostRows_);
        runRows_ += (runRows_ == 0 ? strokePixels_ : 0) + rows;
        nanoseconds_ += regionRows * (regionRows > kRegionLargeFromRectangles ? kStrokeJoinLargeNanosecondsPerRegionRow
                                                                              : kStrokeJoinNanosecondsPerRegionRow);
    }

    // A new figure joins the region as a run of its own.
    void startRun()
    {
        closedRuns_ += runRows_;
        runRows_ = 0;
        runDirection_ = 0;
    }

    double nanoseconds() const { return nanoseconds_; }

private:
    double mostRows_;
    double strokePixels_;
    double closedRuns_ = 0;
    double runRows_ = 0;
    int runDirection_ = 0;
    double nanoseconds_ = 0;
};

// The device columns, or rows, from `from` to `to` that lie on the area's
// from `areaFrom` to `areaTo`, a pixel more each way for rounding.
double extentOn(double from, double to, double areaFrom, double areaTo)
{
    return std::max(0.0, std::min(std::max(from, to) + 1, areaTo) - std::max(std::min(from, to) - 1, areaFrom));
}

// The pixels of `area` a thin pen paints along `outline`'s lines: a line
// paints a pixel in each column or in each row it crosses, whichever it
// crosses more of, so no more on the area than the columns and rows of it
// that lie there. Inkscape's line to a million pixels off the page paints
// a few thousand where its box holds the whole picture.
double thinLinePixelsOn(const Outline& outline, const DeviceMapping& mapping, const RECT& area)
{
    double pixels = 0;
    for (const OutlineFigure& figure : outline.figures) {
        forEachSegment(figure, [&](const POINT& from, const POINT& to) {
            const double columns = extentOn(mapping.deviceX(from.x, from.y), mapping.deviceX(to.x, to.y),
                                            area.left, area.right);
            const double rows = extentOn(mapping.deviceY(from.x, from.y), mapping.deviceY(to.x, to.y), area.top,
                                         area.bottom);
            pixels += columns > 0 && rows > 0 ? columns + rows : 0;
        });
    }
    return pixels;
}

// What a segment widened by a pen `strokePixels` wide costs on top of its
// rows once its region is large: a rectangle for each of its spans, and a
// line slanting far holds one in each row or column it crosses, whichever
// it crosses fewer of.
double largeSegmentSpansNanoseconds(double columns, double rows, double strokePixels)
{
    const double spans = std::min(columns, rows) + strokePixels;
    return spans > kRegionLargeFromRectangles ? spans * kStrokeNanosecondsPerLargeSegmentSpan : 0;
}

}  // namespace

OutlineWeight boxFillWeight(const Outline& outline, const DeviceMapping& mapping, const RECT& area)
{
    return OutlineWeight{true, deviceBoxOf(outline, mapping).pixelsOn(area) * kPlainFillNanosecondsPerPixel, 0};
}

OutlineWeight outlineWeight(const Outline& outline, const DeviceMapping& mapping, const RECT& area, bool filled,
                            double strokePixels)
{
    const bool stroked = strokePixels != 0;
    if (stroked && outline.curved) {
        return OutlineWeight{false, 0, 0};
    }
    const DeviceBox box = deviceBoxOf(outline, mapping);
    // Each segment of a stroke is widened into a band the pen's width longer
    // than the segment's rows, and joined into the region of the segments
    // before it.
    double segmentRows = 0;
    double bandPixels = 0;
    double largeSpansNanoseconds = 0;
    JoinedRegion region(box, strokePixels);
    for (const OutlineFigure& figure : outline.figures) {
        region.startRun();
        forEachSegment(figure, [&](const POINT& from, const POINT& to) {
            const double fromY = mapping.deviceY(from.x, from.y);
            const double toY = mapping.deviceY(to.x, to.y);
            segmentRows += std::fabs(toY - fromY) + strokePixels;
            bandPixels += (std::hypot(mapping.deviceX(to.x, to.y) - mapping.deviceX(from.x, from.y), toY - fromY) +
                           kStrokeJoinReachPenWidths * strokePixels) *
                          strokePixels;
            largeSpansNanoseconds += largeSegmentSpansNanoseconds(
                std::fabs(mapping.deviceX(to.x, to.y) - mapping.deviceX(from.x, from.y)), std::fabs(toY - fromY),
                strokePixels);
            region.join(fromY, toY);
        });
    }
    OutlineWeight weight = filled ? fillWeight(outline, mapping, area) : OutlineWeight{};
    // What a fill paints its weight counts; a stroke paints within its box,
    // and within the bands of its segments with their joins (a box outlined
    // with a wide pen paints its rim, not its inside), and so do lines drawn
    // with a thin pen, each along its own columns or rows (a curve's control
    // points do not lie on what it paints).
    if (stroked) {
        weight.nanoseconds +=
            std::min(box.pixelsOn(area, strokePixels / 2), bandPixels) * kPlainFillNanosecondsPerPixel;
        weight.nanoseconds += segmentRows * kStrokeNanosecondsPerSegmentRow;
        weight.regionBytes += segmentRows * kStrokeRegionBytesPerSegmentRow;
        weight.nanoseconds += (outline.joinsCharged ? region.nanoseconds() : 0) + largeSpansNanoseconds;
    } else if (!filled) {
        const double boxPixels = box.pixelsOn(area);
        weight.nanoseconds += (outline.curved ? boxPixels : std::min(boxPixels, thinLinePixelsOn(outline, mapping, area))) *
                              kPlainFillNanosecondsPerPixel;
    }
    return weight;
}

OutlineWeight wideCurveWeight(double left, double top, double right, double bottom, const DeviceMapping& mapping,
                              double strokePixels)
{
    const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    double perimeter = 0;
    DeviceBox box;
    for (int i = 0; i < 4; ++i) {
        const double* from = corners[i];
        const double* to = corners[(i + 1) % 4];
        perimeter += std::hypot(mapping.deviceX(to[0], to[1]) - mapping.deviceX(from[0], from[1]),
                                mapping.deviceY(to[0], to[1]) - mapping.deviceY(from[0], from[1]));
        box.add(mapping.deviceX(from[0], from[1]), mapping.deviceY(from[0], from[1]));
    }
    const double boxRows = box.bottom - box.top;
    const double sweptRows = boxRows + strokePixels * kWidePenCurveRowsPerPenPixel + kWidePenCurveExtraRows;
    return OutlineWeight{true, perimeter * sweptRows * kWidePenCurveNanosecondsPerPixelRow,
                         (boxRows + strokePixels) * kStrokeRegionBytesPerSegmentRow};
}
