#include "image/metafile/metafile_record_weight.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_gradient_weight.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_costs.h"
#include "image/metafile/metafile_record_points.h"

namespace {

// The device pixels of `area` inside the box of `extent` through `mapping`.
double landedPixels(const RecordExtent& extent, const DeviceMapping& mapping, const RECT& area)
{
    if (extent.empty) {
        return 0;
    }
    DeviceBox box;
    for (double x : {extent.left, extent.right}) {
        for (double y : {extent.top, extent.bottom}) {
            box.add(mapping.deviceX(x, y), mapping.deviceY(x, y));
        }
    }
    return box.pixelsOn(area);
}

bool drawsCurves(DWORD type)
{
    switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16:
        return true;
    default:
        return false;
    }
}

// A pen this wide on the device or wider is widened into a region.
constexpr double kWidePenPixels = 1.5;

// Béziers and poly-draws drawn with a pen wider than a pixel: the player
// widens their flattening point by point as it does an ellipse's, and no
// curve is longer than its control polygon, which is charged as an
// ellipse's box is (wideCurveWeight), its length by the pen's width and
// some rows more.
OutlineWeight wideCurvesWeight(HDC dc, const ENHMETARECORD& record, const DeviceMapping& mapping)
{
    const double penPixels = selectedPenWidth(dc) * mapping.longestUnitStep();
    if (!drawsCurves(record.iType) || !(penPixels >= kWidePenPixels)) {
        return OutlineWeight{};
    }
    std::vector<POINT> points = recordPointFigures(record).front();
    POINT position{};
    if (recordExtent(record).fromCurrentPosition && GetCurrentPositionEx(dc, &position)) {
        points.insert(points.begin(), position);
    }
    double length = 0;
    DeviceBox box;
    for (size_t i = 0; i < points.size(); ++i) {
        const double x = mapping.deviceX(points[i].x, points[i].y);
        const double y = mapping.deviceY(points[i].x, points[i].y);
        box.add(x, y);
        if (i > 0) {
            length += std::hypot(x - mapping.deviceX(points[i - 1].x, points[i - 1].y),
                                 y - mapping.deviceY(points[i - 1].x, points[i - 1].y));
        }
    }
    const double rows = points.empty() ? 0 : box.bottom - box.top + penPixels;
    return OutlineWeight{true, length * (penPixels + kWidePenCurveExtraRows) * kWidePenCurveNanosecondsPerPixelRow,
                         rows * kStrokeRegionBytesPerSegmentRow};
}

// EMR_RESIZEPALETTE: the palette's slot, then the entries it is given, of
// 4 bytes each.
constexpr size_t kResizedEntriesAt = 12;
constexpr double kPaletteEntryBytes = 4;

double resizedPaletteBytes(const ENHMETARECORD& record)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    return view.U32(kResizedEntriesAt) * kPaletteEntryBytes;
}

}  // namespace

RecordWeight MetafileRecordWeigher::weigh(HDC dc, const ENHMETARECORD& record)
{
    const ReachVerdict reach = reach_.judge(dc, record);
    // The clip is followed whatever becomes of the record; the copies saves
    // hold stay held while every later record builds its own region.
    const RegionWeight clip = clips_.follow(dc, record);
    RecordWeight weight{reach.allowed, reach.outline.nanoseconds + clip.nanoseconds,
                        reach.outline.regionBytes + clip.regionBytes};
    const uint32_t charges = recordCost(record.iType).charges;
    if ((charges & kChargePalette) != 0) {
        paletteBytes_ += resizedPaletteBytes(record);
    }
    weight.regionBytes += paletteBytes_;
    if (!reach.allowed || reach.addedToPath) {
        return weight;
    }
    const RECT& area = reach_.area();
    if ((charges & kChargeFlood) != 0) {
        weight.nanoseconds +=
            static_cast<double>(area.right - area.left) * (area.bottom - area.top) * kFloodFillNanosecondsPerPixel;
    }
    if ((charges & (kChargeGradient | kChargeRegion | kChargeBlit | kChargeBox | kChargeStroke)) == 0) {
        return weight;
    }
    const DeviceMapping mapping = DeviceMapping::of(dc);
    if ((charges & kChargeStroke) != 0) {
        const OutlineWeight curves = wideCurvesWeight(dc, record, mapping);
        weight.nanoseconds += curves.nanoseconds;
        weight.regionBytes += curves.regionBytes;
    }
    if ((charges & kChargeGradient) != 0) {
        weight.nanoseconds += gradientChargeNanoseconds(record, mapping, area);
    }
    if ((charges & kChargeRegion) != 0) {
        const RegionWeight region = regionRecordWeight(record, mapping, area);
        weight.nanoseconds += region.nanoseconds;
        weight.regionBytes += region.regionBytes;
    }
    if ((charges & (kChargeBlit | kChargeBox)) != 0) {
        const double rate = (charges & kChargeBlit) != 0 ? kBlitNanosecondsPerPixel : kPlainFillNanosecondsPerPixel;
        weight.nanoseconds += landedPixels(recordExtent(record), mapping, area) * rate;
    }
    return weight;
}
