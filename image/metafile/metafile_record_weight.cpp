#include "image/metafile/metafile_record_weight.h"

#include <cstddef>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_gradient_weight.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_costs.h"
#include "image/metafile/metafile_text_bound.h"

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

// EMR_RESIZEPALETTE: the palette's slot, then the entries it is given, of
// 4 bytes each.
constexpr size_t kResizedEntriesAt = 12;
constexpr double kPaletteEntryBytes = 4;

double resizedPaletteBytes(const ENHMETARECORD& record)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    return view.U32(kResizedEntriesAt) * kPaletteEntryBytes;
}

// What the player spends on a record of `type` itself, whatever it draws.
double playerNanoseconds(DWORD type)
{
    const bool savesOrRestores = type == EMR_SAVEDC || type == EMR_RESTOREDC;
    return kPlayerNanosecondsPerRecord + (savesOrRestores ? kSaveOrRestoreNanoseconds : 0);
}

}  // namespace

RecordWeight MetafileRecordWeigher::weigh(HDC dc, const ENHMETARECORD& record, double nanosecondsLeft)
{
    const bool insidePath = reach_.pathOpen();
    const ReachVerdict reach = reach_.judge(dc, record, nanosecondsLeft);
    // The state the player keeps is followed whatever becomes of the record;
    // what saves and the path hold stays held while every later record
    // builds its own region.
    const bool addsToPath = insidePath && (reach.addedToPath || textCharactersDrawn(record) != 0);
    RecordWeight weight{reach.allowed, playerNanoseconds(record.iType) + reach.outline.nanoseconds,
                        reach.outline.regionBytes};
    for (const RegionWeight& kept : {clips_.follow(dc, record), paths_.follow(dc, record, addsToPath, insidePath),
                                     patterns_.follow(record)}) {
        weight.nanoseconds += kept.nanoseconds;
        weight.regionBytes += kept.regionBytes;
    }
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
    if ((charges & (kChargeGradient | kChargeRegion | kChargeBlit | kChargeBox)) == 0) {
        return weight;
    }
    const DeviceMapping mapping = DeviceMapping::of(dc);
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
