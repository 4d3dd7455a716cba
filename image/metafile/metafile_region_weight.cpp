#include "image/metafile/metafile_region_weight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_costs.h"
#include "utility/scoped_resource.h"

namespace {

// Where each region record keeps its region data's size and the data
// itself (after the type, the size and, but for EXTSELECTCLIPRGN, the
// recorder's bounds); FRAMERGN's stroke width and height precede its data.
struct RegionLayout {
    size_t sizeAt;
    size_t dataAt;
};

std::optional<RegionLayout> regionLayout(DWORD type)
{
    switch (type) {
    case EMR_FILLRGN:
        return RegionLayout{24, 32};
    case EMR_FRAMERGN:
        return RegionLayout{24, 40};
    case EMR_INVERTRGN:
    case EMR_PAINTRGN:
        return RegionLayout{24, 28};
    case EMR_EXTSELECTCLIPRGN:
        return RegionLayout{8, 16};
    default:
        return std::nullopt;
    }
}

constexpr size_t kFrameStrokeAt = 32;
// RGNDATAHEADER: its size, type, rectangle count, bytes and bounds; the
// 16-byte rectangles follow it.
constexpr size_t kRegionCountAt = 8;
constexpr size_t kRegionHeaderBytes = 32;
constexpr size_t kRectangleBytes = 16;

MetafileRecordView viewOf(const ENHMETARECORD& record)
{
    return MetafileRecordView{reinterpret_cast<const uint8_t*>(&record), record.nSize};
}

// The rectangles the record holds, as many as its header counts and its
// bytes hold.
uint64_t heldRectangles(const MetafileRecordView& view, const RegionLayout& layout)
{
    const uint32_t dataBytes = view.U32(layout.sizeAt);
    if (dataBytes < kRegionHeaderBytes || !view.Has(layout.dataAt, kRegionHeaderBytes)) {
        return 0;
    }
    const uint64_t fits = (std::min<uint64_t>(dataBytes, view.size - layout.dataAt) - kRegionHeaderBytes) /
                          kRectangleBytes;
    return std::min<uint64_t>(view.U32(layout.dataAt + kRegionCountAt), fits);
}

// The device pixels of `area` inside rectangle `at` of the record's region
// taken through `mapping`, and those of its edges' band `strokePixels` wide.
struct RectangleOnPicture {
    double pixels = 0;
    double width = 0;
    double height = 0;
};

RectangleOnPicture rectangleOnPicture(const MetafileRecordView& view, size_t at, const DeviceMapping& mapping,
                                      const RECT& area)
{
    const double left = static_cast<int32_t>(view.U32(at));
    const double top = static_cast<int32_t>(view.U32(at + 4));
    const double right = static_cast<int32_t>(view.U32(at + 8));
    const double bottom = static_cast<int32_t>(view.U32(at + 12));
    DeviceBox box;
    for (double x : {left, right}) {
        for (double y : {top, bottom}) {
            box.add(mapping.deviceX(x, y), mapping.deviceY(x, y));
        }
    }
    const double width = std::min<double>(box.right, area.right) - std::max<double>(box.left, area.left);
    const double height = std::min<double>(box.bottom, area.bottom) - std::max<double>(box.top, area.top);
    return RectangleOnPicture{box.pixelsOn(area), std::max(width, 0.0), std::max(height, 0.0)};
}

// The bytes of a region of `rectangles` as the player holds it.
double regionBytes(uint64_t rectangles)
{
    return static_cast<double>(rectangles) * kRegionBytesPerRectangle;
}

// How many rectangles `region` has.
uint64_t regionRectangles(HRGN region)
{
    const DWORD bytes = GetRegionData(region, 0, nullptr);
    return bytes > kRegionHeaderBytes ? (bytes - kRegionHeaderBytes) / kRectangleBytes : 0;
}

// How many rectangles the clip and the meta region held in `dc` have
// together: a save copies both.
uint64_t clipRectanglesOf(HDC dc)
{
    utility::ScopedGdiObject region(CreateRectRgn(0, 0, 0, 0));
    if (!region) {
        return 0;
    }
    const HRGN held = static_cast<HRGN>(region.get());
    uint64_t rectangles = 0;
    if (GetClipRgn(dc, held) == 1) {
        rectangles += regionRectangles(held);
    }
    if (GetMetaRgn(dc, held) == 1) {
        rectangles += regionRectangles(held);
    }
    return rectangles;
}

// Records after which the clip the device context holds may differ.
bool changesClip(DWORD type)
{
    switch (type) {
    case EMR_HEADER:
    case EMR_EXTSELECTCLIPRGN:
    case EMR_SELECTCLIPPATH:
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT:
    case EMR_OFFSETCLIPRGN:
    case EMR_SETMETARGN:
    case EMR_RESTOREDC:
        return true;
    default:
        return false;
    }
}

}  // namespace

uint64_t regionRecordRectangles(const ENHMETARECORD& record)
{
    const std::optional<RegionLayout> layout = regionLayout(record.iType);
    return layout ? heldRectangles(viewOf(record), *layout) : 0;
}

RegionWeight regionBuildWeight(uint64_t rectangles)
{
    const double count = static_cast<double>(rectangles);
    // The pairs of each rectangle with those before it; those of the
    // rectangles past kRegionLargeFromRectangles at the rate of a large
    // region.
    const auto pairsBefore = [](double n) { return n > 1 ? n * (n - 1) / 2 : 0.0; };
    const double largePairs =
        count > kRegionLargeFromRectangles ? pairsBefore(count) - pairsBefore(kRegionLargeFromRectangles) : 0;
    return RegionWeight{count * kRegionNanosecondsPerRectangle +
                            (pairsBefore(count) - largePairs) * kRegionNanosecondsPerRectanglePair +
                            largePairs * kRegionLargeNanosecondsPerRectanglePair,
                        regionBytes(rectangles)};
}

double regionRecordPixels(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area)
{
    const DWORD type = record.iType;
    const std::optional<RegionLayout> layout = regionLayout(type);
    if (!layout || type == EMR_EXTSELECTCLIPRGN) {
        return 0;
    }
    const MetafileRecordView view = viewOf(record);
    const uint64_t rectangles = heldRectangles(view, *layout);
    // A frame's pen, its width and height on the device, as the mapping
    // takes them.
    const double strokePixels =
        type == EMR_FRAMERGN ? std::max(std::fabs(static_cast<double>(static_cast<int32_t>(view.U32(kFrameStrokeAt)))),
                                        std::fabs(static_cast<double>(static_cast<int32_t>(view.U32(kFrameStrokeAt + 4))))) *
                                   mapping.longestUnitStep()
                             : 0;
    double pixels = 0;
    for (uint64_t i = 0; i < rectangles; ++i) {
        const size_t at = layout->dataAt + kRegionHeaderBytes + static_cast<size_t>(i) * kRectangleBytes;
        const RectangleOnPicture landed = rectangleOnPicture(view, at, mapping, area);
        // A frame paints what lies within its pen's width of the edges of
        // the region, which lie on the rectangles' edges: at most a band
        // that wide inside each rectangle's part of the picture.
        pixels += type == EMR_FRAMERGN
                      ? std::min(landed.pixels, 2 * (landed.width + landed.height) * (strokePixels + 1))
                      : landed.pixels;
    }
    return pixels;
}

RegionWeight regionRecordWeight(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area)
{
    const std::optional<RegionLayout> layout = regionLayout(record.iType);
    if (!layout) {
        return RegionWeight{};
    }
    const uint64_t rectangles = heldRectangles(viewOf(record), *layout);
    RegionWeight weight = regionBuildWeight(rectangles);
    // A frame is drawn by joining copies of its region moved by the pen.
    const double frameJoins =
        record.iType == EMR_FRAMERGN ? kFrameJoinsPerRectangle * static_cast<double>(rectangles) : 0;
    weight.nanoseconds += frameJoins * kRegionNanosecondsPerRectangle +
                          regionRecordPixels(record, mapping, area) * kRegionPaintNanosecondsPerPixel;
    return weight;
}

uint64_t ClipTracker::clipRectangles(HDC dc)
{
    if (clipChanged_) {
        clipRectangles_ = clipRectanglesOf(dc);
        clipChanged_ = false;
    }
    return clipRectangles_;
}

RegionWeight ClipTracker::follow(HDC dc, const ENHMETARECORD& record)
{
    const DWORD type = record.iType;
    double rectangles = 0;
    switch (type) {
    case EMR_HEADER:
        saved_.start(dc);
        break;
    case EMR_SAVEDC: {
        rectangles = static_cast<double>(clipRectangles(dc));
        saved_.save(rectangles);
        break;
    }
    case EMR_RESTOREDC:
        // The clip restored is copied back: charged the largest copy held,
        // which no restore copies more than.
        rectangles = saved_.largest();
        saved_.restore(restoreLevel(record));
        break;
    default:
        if ((recordCost(type).charges & kChargeClip) != 0) {
            rectangles = static_cast<double>(clipRectangles(dc));
        }
        break;
    }
    clipChanged_ = clipChanged_ || changesClip(type);
    return RegionWeight{rectangles * kRegionNanosecondsPerRectangle, saved_.heldBytes()};
}
