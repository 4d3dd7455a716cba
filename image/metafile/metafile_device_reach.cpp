#include "image/metafile/metafile_device_reach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_device_path.h"
#include "image/metafile/metafile_fill_gaps.h"
#include "image/metafile/metafile_fill_weight.h"
#include "image/metafile/metafile_outline_weight.h"
#include "image/metafile/metafile_path_readback.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_points.h"
#include "image/metafile/metafile_record_weight.h"

namespace {

// Field offsets in the records, after the type and the size (8 bytes) and,
// for most drawing records, the recorder's bounds (16 bytes).
constexpr size_t kBoxAt = 8;
constexpr size_t kDestinationAt = 24;
constexpr size_t kStretchDibDestinationSizeAt = 72;
constexpr size_t kDibToDeviceSourceSizeAt = 40;
// A text block: reference point, character count, string offset, options,
// then the rectangle. EMR_SMALLTEXTOUT has its options at 20 and its
// rectangle at 36 unless the options say it has none.
constexpr size_t kBlockOptionsAt = 16;
constexpr size_t kBlockRectangleAt = 20;
constexpr size_t kSmallTextOptionsAt = 20;
constexpr size_t kSmallTextRectangleAt = 36;
constexpr uint32_t kEtoNoRect = 0x100;

class ExtentReader {
public:
    explicit ExtentReader(const ENHMETARECORD& record)
        : view_{reinterpret_cast<const uint8_t*>(&record), record.nSize}
    {
    }

    RecordExtent& extent() { return extent_; }

    bool has(uint64_t offset, uint64_t length) const { return view_.Has(offset, length); }
    double I32(size_t offset) const { return static_cast<int32_t>(view_.U32(offset)); }
    uint32_t U32(size_t offset) const { return view_.U32(offset); }

    void addBox(size_t offset)
    {
        if (view_.Has(offset, 16)) {
            extent_.add(I32(offset), I32(offset + 4));
            extent_.add(I32(offset + 8), I32(offset + 12));
        }
    }

    // A corner and a width and height that may be negative (a mirrored blit).
    void addCornerAndSize(size_t cornerAt, size_t sizeAt)
    {
        if (view_.Has(cornerAt, 8) && view_.Has(sizeAt, 8)) {
            extent_.add(I32(cornerAt), I32(cornerAt + 4));
            extent_.add(I32(cornerAt) + I32(sizeAt), I32(cornerAt + 4) + I32(sizeAt + 4));
        }
    }

    // `count` points of `pointBytes` (8: two 32-bit values, 4: two 16-bit
    // ones), `stride` bytes apart, from `offset`.
    void addPoints(size_t offset, uint64_t count, size_t pointBytes, size_t stride)
    {
        for (uint64_t i = 0; i < count && view_.Has(offset + i * stride, pointBytes); ++i) {
            const size_t at = static_cast<size_t>(offset + i * stride);
            extent_.add(view_.PointX(at, pointBytes), view_.PointY(at, pointBytes));
        }
    }

    void addFilledTextRectangle(uint32_t options, size_t rectangleAt)
    {
        if ((options & ETO_OPAQUE) != 0) {
            addBox(rectangleAt);
        }
    }

private:
    MetafileRecordView view_;
    RecordExtent extent_;
};

bool isTextRecord(DWORD type)
{
    return type == EMR_EXTTEXTOUTA || type == EMR_EXTTEXTOUTW || type == EMR_POLYTEXTOUTA ||
           type == EMR_POLYTEXTOUTW || type == kEmrSmallTextOut;
}

bool drawsLines(DWORD type)
{
    switch (type) {
    case EMR_LINETO:
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16:
        return true;
    default:
        return false;
    }
}

bool drawsFromCurrentPosition(DWORD type)
{
    switch (type) {
    case EMR_LINETO:
    case EMR_ARCTO:
    case EMR_ANGLEARC:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16:
        return true;
    default:
        return false;
    }
}

bool isEllipseOrArc(DWORD type)
{
    switch (type) {
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ANGLEARC:
        return true;
    default:
        return false;
    }
}

void readExtent(const ENHMETARECORD& record, ExtentReader& reader)
{
    const DWORD type = record.iType;
    // The arcs' start and end points only give directions from the centre.
    if (type == EMR_RECTANGLE || (isEllipseOrArc(type) && type != EMR_ANGLEARC)) {
        reader.addBox(kBoxAt);
        return;
    }
    // Lines, polygons, Béziers, poly-draws and gradients: their points.
    for (const std::vector<POINT>& figure : recordPointFigures(record)) {
        for (const POINT& point : figure) {
            reader.extent().add(point.x, point.y);
        }
    }
    switch (type) {
    case EMR_ANGLEARC: {
        const double x = reader.I32(kBoxAt);
        const double y = reader.I32(kBoxAt + 4);
        const double radius = reader.U32(kBoxAt + 8);
        reader.extent().add(x - radius, y - radius);
        reader.extent().add(x + radius, y + radius);
        break;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
        reader.addFilledTextRectangle(reader.U32(kEmfTextBlockAt + kBlockOptionsAt),
                                      kEmfTextBlockAt + kBlockRectangleAt);
        break;
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
        const uint64_t blocks = reader.U32(kEmfTextBlockAt);
        for (uint64_t i = 0; i < blocks; ++i) {
            const uint64_t blockAt = kEmfTextBlockAt + 4 + i * kEmfTextBlockBytes;
            if (!reader.has(blockAt, kEmfTextBlockBytes)) {
                break;
            }
            const size_t at = static_cast<size_t>(blockAt);
            reader.addFilledTextRectangle(reader.U32(at + kBlockOptionsAt), at + kBlockRectangleAt);
        }
        break;
    }
    case kEmrSmallTextOut: {
        const uint32_t options = reader.U32(kSmallTextOptionsAt);
        if ((options & kEtoNoRect) == 0) {
            reader.addFilledTextRectangle(options, kSmallTextRectangleAt);
        }
        break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_MASKBLT:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT:
        reader.addCornerAndSize(kDestinationAt, kDestinationAt + 8);
        break;
    case EMR_PLGBLT: {
        // Three corners of the destination parallelogram; the fourth
        // completes it.
        reader.addPoints(kDestinationAt, 3, 8, 8);
        const double x = reader.I32(kDestinationAt + 8) + reader.I32(kDestinationAt + 16) - reader.I32(kDestinationAt);
        const double y =
            reader.I32(kDestinationAt + 12) + reader.I32(kDestinationAt + 20) - reader.I32(kDestinationAt + 4);
        reader.extent().add(x, y);
        break;
    }
    case EMR_SETDIBITSTODEVICE:
        reader.addCornerAndSize(kDestinationAt, kDibToDeviceSourceSizeAt);
        break;
    case EMR_STRETCHDIBITS:
        reader.addCornerAndSize(kDestinationAt, kStretchDibDestinationSizeAt);
        break;
    default:
        break;
    }
}

}  // namespace

void RecordExtent::add(double x, double y)
{
    if (empty) {
        left = right = x;
        top = bottom = y;
        empty = false;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

RecordExtent recordExtent(const ENHMETARECORD& record)
{
    ExtentReader reader(record);
    readExtent(record, reader);
    reader.extent().fromCurrentPosition = !reader.extent().empty && drawsFromCurrentPosition(record.iType);
    return reader.extent();
}

bool extentStaysNear(const RecordExtent& extent, const DeviceMapping& mapping, const RECT& area)
{
    if (extent.empty) {
        return true;
    }
    const double corners[4][2] = {
        {extent.left, extent.top}, {extent.right, extent.top}, {extent.left, extent.bottom}, {extent.right, extent.bottom}};
    for (const auto& corner : corners) {
        const double x = mapping.deviceX(corner[0], corner[1]);
        const double y = mapping.deviceY(corner[0], corner[1]);
        // Written so that a transform gone to NaN counts as far.
        if (!(x >= area.left - kDeviceReach && x <= area.right + kDeviceReach && y >= area.top - kDeviceReach &&
              y <= area.bottom + kDeviceReach)) {
            return false;
        }
    }
    return true;
}

bool rasterisedWhole(DWORD type)
{
    static constexpr DWORD kTypes[] = {
        EMR_ELLIPSE, EMR_ROUNDRECT, EMR_ARC, EMR_ARCTO, EMR_CHORD, EMR_PIE, EMR_ANGLEARC,
        EMR_POLYBEZIER, EMR_POLYBEZIER16, EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, EMR_POLYDRAW, EMR_POLYDRAW16,
        EMR_POLYGON, EMR_POLYGON16, EMR_POLYPOLYGON, EMR_POLYPOLYGON16,
        EMR_EXTTEXTOUTA, EMR_EXTTEXTOUTW, EMR_POLYTEXTOUTA, EMR_POLYTEXTOUTW, kEmrSmallTextOut,
        EMR_GRADIENTFILL,
    };
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool drawnWithPen(DWORD type)
{
    if (drawsLines(type) || type == EMR_RECTANGLE || type == EMR_STROKEPATH || type == EMR_STROKEANDFILLPATH ||
        type == EMR_WIDENPATH) {
        return true;
    }
    // Every shape rasterised whole has an outline, text and gradients excepted.
    return rasterisedWhole(type) && type != EMR_GRADIENTFILL && !isTextRecord(type);
}

bool selectedBrushPaints(HDC dc)
{
    HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    LOGBRUSH logical{};
    // A brush that cannot be read is taken to paint: its fill is charged.
    return brush == nullptr || GetObjectW(brush, sizeof(logical), &logical) != sizeof(logical) ||
           logical.lbStyle != BS_NULL;
}

double selectedPenWidth(HDC dc)
{
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    if (pen == nullptr) {
        return 0;
    }
    if (GetObjectType(pen) == OBJ_PEN) {
        LOGPEN logical{};
        if (GetObjectW(pen, sizeof(logical), &logical) != sizeof(logical) ||
            (logical.lopnStyle & PS_STYLE_MASK) == PS_NULL) {
            return 0;
        }
        return std::fabs(static_cast<double>(logical.lopnWidth.x));
    }
    // An extended pen's description ends in its dash lengths, as many as it has.
    const int bytes = GetObjectW(pen, 0, nullptr);
    if (bytes < static_cast<int>(offsetof(EXTLOGPEN, elpNumEntries))) {
        return 0;
    }
    std::vector<uint8_t> description(static_cast<size_t>(bytes) + sizeof(EXTLOGPEN));
    auto* extended = reinterpret_cast<EXTLOGPEN*>(description.data());
    if (GetObjectW(pen, bytes, extended) == 0 || (extended->elpPenStyle & PS_STYLE_MASK) == PS_NULL) {
        return 0;
    }
    return static_cast<double>(extended->elpWidth);
}

namespace {

// A closed path: its outline, the box around it, and whether it is one
// rectangle whose sides run along the device's axes under `mapping` (the
// player fills such a path as a rectangle, clipped; any other it walks
// whole).
struct PathShape {
    Outline outline;
    RecordExtent extent;
    bool uprightRectangle = false;
};

PathShape pathShape(Outline outline, const DeviceMapping& mapping)
{
    PathShape shape;
    shape.outline = std::move(outline);
    for (const OutlineFigure& figure : shape.outline.figures) {
        for (const POINT& point : figure.points) {
            shape.extent.add(point.x, point.y);
        }
    }
    if (mapping.m12 != 0 || mapping.m21 != 0 || shape.outline.curved || shape.outline.figures.size() != 1 ||
        shape.outline.figures[0].points.size() != 4) {
        return shape;
    }
    const std::vector<POINT>& points = shape.outline.figures[0].points;
    bool upright = true;
    for (int i = 0; i < 4; ++i) {
        const POINT& from = points[i];
        const POINT& to = points[(i + 1) % 4];
        upright = upright && ((from.x == to.x) != (from.y == to.y));
    }
    shape.uprightRectangle = upright;
    return shape;
}

// A path read in device pixels is mapped as it is.
constexpr DeviceMapping kDevicePixels{1, 0, 0, 1, 0, 0};

// Records that draw the closed path; EMR_WIDENPATH and EMR_SELECTCLIPPATH
// use it too.
bool drawsPath(DWORD type)
{
    return type == EMR_STROKEPATH || type == EMR_STROKEANDFILLPATH || type == EMR_FILLPATH;
}

bool usesPath(DWORD type)
{
    return drawsPath(type) || type == EMR_WIDENPATH || type == EMR_SELECTCLIPPATH;
}

// Whether the player scans the path's inside (filled, or made the clip), or
// widens its outline with the pen (stroked, or widened).
bool fillsPath(DWORD type)
{
    return type == EMR_FILLPATH || type == EMR_STROKEANDFILLPATH || type == EMR_SELECTCLIPPATH;
}

bool strokesPath(DWORD type)
{
    return type == EMR_STROKEPATH || type == EMR_STROKEANDFILLPATH || type == EMR_WIDENPATH;
}

bool isPolygon(DWORD type)
{
    return type == EMR_POLYGON || type == EMR_POLYGON16 || type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
}

// A pen narrower than this on the device draws one pixel wide, clipped.
constexpr double kThinPenPixels = 1.5;

// Whether the player pays for the whole of what a record of `type` draws,
// wherever it lands, with a pen `penPixels` wide under `mapping`: lines only
// when their pen is wider than a pixel, a rectangle only when the mapping
// slants it.
bool paysForTheWhole(DWORD type, double penPixels, const DeviceMapping& mapping)
{
    if (drawsLines(type)) {
        return penPixels >= kThinPenPixels;
    }
    if (type == EMR_RECTANGLE) {
        return mapping.m12 != 0 || mapping.m21 != 0;
    }
    return rasterisedWhole(type);
}

// A far outline plays at its weight when it can be priced, and is refused
// when it cannot.
ReachVerdict pricedOutline(const OutlineWeight& weight)
{
    return ReachVerdict{weight.priced, weight, false};
}

// What the weigher's read-back of a curved path may make, counted before
// GDI flattens it, and the time the record has left.
struct ReadbackBound {
    DevicePathCount held;
    double nanosecondsLeft;
};

// Written so that a charge gone to NaN counts as past the bounds.
bool withinBounds(const OutlineWeight& weight, double nanosecondsLeft)
{
    return weight.nanoseconds <= nanosecondsLeft && weight.regionBytes <= kRegionMostBytes;
}

// The read-back of the most points the flattening of `held` can make, with
// the memory it holds.
OutlineWeight readbackWeight(const DevicePathCount& held)
{
    return OutlineWeight{true, held.flattenedPoints * kPathReadbackNanosecondsPerPoint,
                         held.flattenedPoints * kPathReadbackBytesPerPoint};
}

double readbackPoints(const Outline& outline)
{
    double points = 0;
    for (const OutlineFigure& figure : outline.figures) {
        points += static_cast<double>(figure.points.size());
    }
    return points;
}

// The least a curved path's fill is charged, known before it is flattened:
// the fill of its chords, which the flattening passes through (no fewer
// rows, no fewer crossings), and the read-back of the most points the
// flattening can make, with the memory it holds; where the read-back alone
// passes a bound, the chords are not walked.
OutlineWeight leastCurvedFill(const DevicePathCount& held, const RECT& area, double nanosecondsLeft)
{
    const OutlineWeight least = readbackWeight(held);
    if (!withinBounds(least, nanosecondsLeft)) {
        return least;
    }
    const OutlineWeight chords = fillWeight(held.chords, kDevicePixels, area);
    return OutlineWeight{chords.priced, least.nanoseconds + chords.nanoseconds, least.regionBytes + chords.regionBytes};
}

// The closed path of `dc` stroked, or widened, with a pen `strokePixels`
// wide on the device (0 for a thin one): walked whole, so widened far from
// the picture it is refused. A curve stroked with a wide pen costs the
// segments of the player's own flattening: near the picture they are read
// back and weighed; far from it the stroke is refused, unpriced.
ReachVerdict strokedPath(HDC dc, DWORD type, const DeviceMapping& mapping, const RECT& area, double strokePixels,
                         const ReadbackBound& bound)
{
    const PathShape path = pathShape(closedPathOutline(dc), mapping);
    const bool nearPicture = extentStaysNear(path.extent, mapping, area);
    if (!nearPicture && !drawsPath(type)) {
        return ReachVerdict{false, {}};
    }
    if (strokePixels == 0 || !path.outline.curved || !nearPicture) {
        return pricedOutline(outlineWeight(path.outline, mapping, area, false, strokePixels));
    }
    const OutlineWeight readback = readbackWeight(bound.held);
    if (!withinBounds(readback, bound.nanosecondsLeft)) {
        return pricedOutline(readback);
    }
    const std::optional<Outline> flattened = flattenedDevicePath(dc);
    if (!flattened) {
        return ReachVerdict{false, {}};
    }
    OutlineWeight weight = outlineWeight(*flattened, kDevicePixels, area, false, strokePixels);
    weight.nanoseconds += readbackPoints(*flattened) * kPathReadbackNanosecondsPerPoint;
    return pricedOutline(weight);
}

// A path widened, besides its stroke: the points GDI makes of it, at most
// kWidenPointsPerPoint for each its flattening can make, and the path that
// holds them (thin pens widen too).
ReachVerdict widenedPath(ReachVerdict stroke, const DevicePathCount& held)
{
    const double made = held.flattenedPoints * kWidenPointsPerPoint;
    stroke.outline.nanoseconds += made * kWidenNanosecondsPerPoint;
    stroke.outline.regionBytes += made * kWidenBytesPerPoint;
    return stroke;
}

// The closed path of `dc` filled or made the clip: the player fills its own
// flattening of the path in device pixels as they were drawn, whatever
// mapping now stands. A filled upright rectangle costs what lands, as a
// rectangle record does: the pixels its box covers, and no rows. Made the
// clip far from the picture, a path is refused. The rows between its
// figures are walked too (rowsBetweenFigures). A path stroked and filled
// is weighed for both.
ReachVerdict filledPath(HDC dc, DWORD type, const DeviceMapping& mapping, const RECT& area, double strokePixels,
                        const ReadbackBound& bound)
{
    if (bound.held.curved) {
        const OutlineWeight least = leastCurvedFill(bound.held, area, bound.nanosecondsLeft);
        if (!withinBounds(least, bound.nanosecondsLeft)) {
            return pricedOutline(least);
        }
    }
    std::optional<Outline> flattened = flattenedDevicePath(dc);
    if (!flattened) {
        return ReachVerdict{false, {}};
    }
    const double readback = bound.held.curved ? readbackPoints(*flattened) * kPathReadbackNanosecondsPerPoint : 0;
    const PathShape path = pathShape(std::move(*flattened), kDevicePixels);
    if (type == EMR_FILLPATH && path.uprightRectangle) {
        return pricedOutline(boxFillWeight(path.outline, kDevicePixels, area));
    }
    if (type == EMR_SELECTCLIPPATH && !extentStaysNear(path.extent, kDevicePixels, area)) {
        return ReachVerdict{false, {}};
    }
    OutlineWeight weight = fillWeight(path.outline, kDevicePixels, area);
    weight.nanoseconds += rowsBetweenFigures(path.outline) * kFillNanosecondsPerRowBetweenFigures + readback;
    if (strokesPath(type)) {
        const ReachVerdict stroke = strokedPath(dc, type, mapping, area, strokePixels, bound);
        weight = OutlineWeight{stroke.allowed, weight.nanoseconds + stroke.outline.nanoseconds,
                               weight.regionBytes + stroke.outline.regionBytes};
    }
    return pricedOutline(weight);
}

// Whether what `record` adds to the path bracket open on `dc` lands within
// the range GDI's path code holds, through a mapping whose every term is
// finite (GDI asserts on an arc under an infinite one).
bool addsWithinPathRange(HDC dc, const ENHMETARECORD& record)
{
    const DeviceMapping mapping = DeviceMapping::of(dc);
    for (double term : {mapping.m11, mapping.m12, mapping.m21, mapping.m22, mapping.dx, mapping.dy}) {
        if (!std::isfinite(term)) {
            return false;
        }
    }
    RecordExtent extent = recordExtent(record);
    POINT position{};
    if (extent.fromCurrentPosition && GetCurrentPositionEx(dc, &position) != FALSE) {
        extent.add(position.x, position.y);
    }
    if (extent.empty) {
        return true;
    }
    for (double x : {extent.left, extent.right}) {
        for (double y : {extent.top, extent.bottom}) {
            if (!(std::fabs(mapping.deviceX(x, y)) < kPathMostDeviceCoordinate &&
                  std::fabs(mapping.deviceY(x, y)) < kPathMostDeviceCoordinate)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

ReachVerdict DeviceReachGuard::judge(HDC dc, const ENHMETARECORD& record, double nanosecondsLeft)
{
    const DWORD type = record.iType;
    const bool insidePath = paths_.open();
    paths_.follow(dc, record);
    // Inside a path bracket a line or shape only adds to the path. Text
    // still lays out its glyphs and fills its rectangle, blits and gradients
    // draw as anywhere, and a record that uses the path is weighed by
    // whatever path GDI holds.
    const bool withPen = drawnWithPen(type);
    if (insidePath && withPen && !usesPath(type)) {
        return ReachVerdict{addsWithinPathRange(dc, record), {}, true};
    }
    DevicePathCount held;
    held.withinRange = true;
    if (usesPath(type)) {
        held = countDevicePath(dc);
    }
    if (!held.withinRange) {
        return ReachVerdict{false, {}};
    }
    if (!withPen && !rasterisedWhole(type) && !usesPath(type)) {
        return ReachVerdict{};
    }
    const DeviceMapping mapping = DeviceMapping::of(dc);
    const double penPixels = withPen ? selectedPenWidth(dc) * mapping.longestUnitStep() : 0;
    // Written so that a transform gone to NaN counts as too wide.
    if (!(penPixels <= kDeviceReach)) {
        return ReachVerdict{false, {}};
    }
    const double strokePixels = penPixels >= kThinPenPixels ? penPixels : 0;
    if (fillsPath(type)) {
        return filledPath(dc, type, mapping, area_, strokePixels, ReadbackBound{held, nanosecondsLeft});
    }
    if (type == EMR_WIDENPATH) {
        return widenedPath(strokedPath(dc, type, mapping, area_, strokePixels, ReadbackBound{held, nanosecondsLeft}),
                           held);
    }
    if (usesPath(type)) {
        return strokedPath(dc, type, mapping, area_, strokePixels, ReadbackBound{held, nanosecondsLeft});
    }
    if (!paysForTheWhole(type, penPixels, mapping)) {
        return ReachVerdict{};
    }
    RecordExtent extent = recordExtent(record);
    // Only the records drawn from the current position ask for it.
    const bool fromPosition = drawsFromCurrentPosition(type);
    POINT position{};
    const bool positioned = fromPosition && GetCurrentPositionEx(dc, &position) != FALSE;
    if (extent.fromCurrentPosition && positioned) {
        extent.add(position.x, position.y);
    }
    // Far away only wide lines may play, weighed; shapes are rasterised
    // whole.
    if (!extentStaysNear(extent, mapping, area_) && (!drawsLines(type) || (fromPosition && !positioned))) {
        return ReachVerdict{false, {}};
    }
    if (drawsLines(type) || isPolygon(type)) {
        // A polygon drawn with a null brush is only outlined: the player
        // builds no fill for it, as drawing programs' strokes are written.
        const bool filled = isPolygon(type) && selectedBrushPaints(dc);
        return pricedOutline(outlineWeight(recordOutline(record, position), mapping, area_, filled, strokePixels));
    }
    if (drawsCurves(type) && strokePixels != 0) {
        return pricedOutline(outlineWeight(flattenedCurveOutline(record, mapping, position), kDevicePixels, area_,
                                           false, strokePixels));
    }
    if (isEllipseOrArc(type) && strokePixels != 0) {
        return ReachVerdict{
            true, wideCurveWeight(extent.left, extent.top, extent.right, extent.bottom, mapping, strokePixels), false};
    }
    return ReachVerdict{};
}
