/*
 * Plays a metafile repeatedly into a memory bitmap and sets the time its records took against the
 * cost they were charged, summed by kind of record. Each play enumerates the metafile, and the
 * callback weighs, plays and times one record at a time, appending to the lists of a Play it
 * reaches through the enumeration's data parameter. The fastest time of each record across the
 * plays is kept before the sums are made.
 */
#include "tools/bench/metafile_fill_charges.h"

#include <windows.h>

#include <algorithm>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_record_weight.h"
#include "image/metafile/metafile_text_bound.h"
#include "tools/bench/bench_clock.h"
#include "utility/scoped_resource.h"

namespace {

// The values index kKindNames and the per-kind totals, so their order and kKinds must change
// together with the names.
enum class FillKind { Polygon, Path, Gradient, Other };
constexpr const char* kKindNames[] = {"polygon fills", "paths filled or clipped", "gradients", "other records"};
constexpr size_t kKinds = 4;

// Records not named here, such as EMR_POLYBEZIER, count as Other, so every record played lands in
// exactly one kind.
FillKind kindOf(DWORD type)
{
    switch (type) {
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
        return FillKind::Polygon;
    case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_SELECTCLIPPATH:
        return FillKind::Path;
    case EMR_GRADIENTFILL:
        return FillKind::Gradient;
    default:
        return FillKind::Other;
    }
}

// One play: each record's charge, time and region, in the order they
// play. A record's time runs from the end of the one before: the player's
// stepping to it and weighing it, which every record is charged, as well
// as its drawing.
struct Play {
    MetafileRecordWeigher weigher;
    // This list and the three below gain one entry per record, so one index means the same record
    // in all four.
    std::vector<double> charges;
    std::vector<double> milliseconds;
    std::vector<DWORD> types;
    std::vector<double> regionBytes;
    double previousEnd = 0;
};

int CALLBACK playWeighed(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int handleCount, LPARAM data)
{
    auto* play = reinterpret_cast<Play*>(data);
    // Weighed before it plays, while the DC is still in the state the earlier records left.
    const RecordWeight weight = play->weigher.weigh(dc, *record);
    const BoundedTextFont font(dc, *record);
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(handleCount));
    // Read before the lists grow, so the bookkeeping below falls into the next record's time.
    const double end = benchNowMs();
    play->milliseconds.push_back(end - play->previousEnd);
    play->previousEnd = end;
    // The charge has two parts, the record's weight and its glyph pixels at a fixed rate, both in
    // nanoseconds.
    play->charges.push_back(weight.nanoseconds + font.glyphPixels() * kGlyphNanosecondsPerPixel);
    play->types.push_back(record->iType);
    play->regionBytes.push_back(weight.regionBytes);
    // A nonzero result keeps the enumeration going; zero would end the play early.
    return 1;
}

Play playOnce(HENHMETAFILE metafile, int width, int height)
{
    utility::ScopedGdiObject bitmap;
    utility::ScopedMemoryDc memory;
    {
        HDC screen = GetDC(nullptr);
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
        // compatible with that would be monochrome too.
        bitmap.reset(CreateCompatibleBitmap(screen, width, height));
        memory.reset(CreateCompatibleDC(screen));
        ReleaseDC(nullptr, screen);
    }
    const RECT area{0, 0, width, height};
    HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    PatBlt(memory.get(), 0, 0, width, height, WHITENESS);
    // The clock is the last initializer and is read after the weigher is built, so the first
    // record is not timed for that.
    Play play{MetafileRecordWeigher(area), {}, {}, {}, {}, benchNowMs()};
    EnumEnhMetaFile(memory.get(), metafile, playWeighed, &play, &area);
    SelectObject(memory.get(), previous);
    return play;
}

}  // namespace

std::vector<ChargeAndCost> chargesPerFillKind(HENHMETAFILE metafile, int32_t width, int32_t height, int rounds)
{
    // Charges, types and region sizes come from this first play; later rounds only lower the
    // times. It runs even when rounds is below 1.
    Play fastest = playOnce(metafile, width, height);
    for (int round = 1; round < rounds; ++round) {
        const Play again = playOnce(metafile, width, height);
        for (size_t i = 0; i < fastest.milliseconds.size() && i < again.milliseconds.size(); ++i) {
            // Taken per record, not per play: times of 0.9, 0.7 and 0.8 ms leave 0.7, which drops
            // interruptions that hit a single round.
            fastest.milliseconds[i] = std::min(fastest.milliseconds[i], again.milliseconds[i]);
        }
    }
    ChargeAndCost perKind[kKinds] = {};
    bool present[kKinds] = {};
    for (size_t i = 0; i < fastest.types.size(); ++i) {
        const auto kind = static_cast<size_t>(kindOf(fastest.types[i]));
        // Charges are in nanoseconds and times in milliseconds: 2,500,000 adds 2.5.
        perKind[kind].chargedMs += fastest.charges[i] / 1e6;
        perKind[kind].costMs += fastest.milliseconds[i];
        // The largest single record's region, not a sum.
        perKind[kind].mostRegionBytes = std::max(perKind[kind].mostRegionBytes, fastest.regionBytes[i]);
        present[kind] = true;
    }
    std::vector<ChargeAndCost> charges;
    for (size_t kind = 0; kind < kKinds; ++kind) {
        // Kinds without a record are left out, so the result can be shorter than kKinds, or empty
        // when no record was played.
        if (present[kind]) {
            perKind[kind].part = kKindNames[kind];
            charges.push_back(perKind[kind]);
        }
    }
    return charges;
}
