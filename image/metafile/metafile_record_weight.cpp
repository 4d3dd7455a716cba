#include "image/metafile/metafile_record_weight.h"


#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_gradient_weight.h"
#include "image/metafile/metafile_player_limits.h"

namespace {

// Records that paint the inside of their shape or rectangle; lines and
// outlines drawn with a thin pen cost by their length, not their box.
// Polygons paint theirs too, but their outline's weight (DeviceReachGuard)
// already counts its pixels.
bool fillsItsBox(DWORD type)
{
    switch (type) {
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT:
    case EMR_ELLIPSE:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW:
    case kEmrSmallTextOut:
        return true;
    default:
        return false;
    }
}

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

}  // namespace

RecordWeight MetafileRecordWeigher::weigh(HDC dc, const ENHMETARECORD& record)
{
    const ReachVerdict reach = reach_.judge(dc, record);
    RecordWeight weight{reach.allowed, reach.outline.nanoseconds, reach.outline.regionBytes};
    const DWORD type = record.iType;
    if (!reach.allowed || reach.addedToPath) {
        return weight;
    }
    if (type == EMR_EXTFLOODFILL) {
        const RECT& area = reach_.area();
        weight.nanoseconds +=
            static_cast<double>(area.right - area.left) * (area.bottom - area.top) * kFloodFillNanosecondsPerPixel;
        return weight;
    }
    if (!isBlitRecord(type) && !fillsItsBox(type) && type != EMR_GRADIENTFILL) {
        return weight;
    }
    const DeviceMapping mapping = DeviceMapping::of(dc);
    if (type == EMR_GRADIENTFILL) {
        weight.nanoseconds += gradientChargeNanoseconds(record, mapping, reach_.area());
        return weight;
    }
    const double rate = isBlitRecord(type) ? kBlitNanosecondsPerPixel : kPlainFillNanosecondsPerPixel;
    weight.nanoseconds += landedPixels(recordExtent(record), mapping, reach_.area()) * rate;
    return weight;
}
