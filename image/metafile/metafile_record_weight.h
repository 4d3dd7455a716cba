#pragma once

#include <windows.h>

#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_region_weight.h"

// A record whose region (OutlineWeight) would pass this many bytes is
// refused before it plays, whatever time the file has left: its rows lie
// millions of pixels beyond any picture.
constexpr double kRegionMostBytes = 128.0 * 1024 * 1024;

// What a record costs the player, weighed before it plays from the record,
// the device context's mapping and state as they stand, and the picture:
// never from a clock.
struct RecordWeight {
    // False for a record refused for its reach (DeviceReachGuard).
    bool withinReach = true;
    double nanoseconds = 0;
    // The bytes of the region the record builds, and of the copies of the
    // clip that saves hold meanwhile.
    double regionBytes = 0;
};

// Weighs a metafile's records as they play, following their state: each
// record the player's own cost of stepping to it (kPlayerNanosecondsPerRecord,
// and kSaveOrRestoreNanoseconds more for a save or restore of the device
// context), and the charges metafile_record_costs.h names for its type: what lands on the
// picture (blits, filled shapes and text rectangles by their device box
// there, gradients by their shapes), far outlines by the rows the player
// scans (DeviceReachGuard), region records by their rectangles and pixels,
// and the clip by the rectangles a record copies, moves or joins
// (ClipTracker), at the rates of metafile_cost_rates.h.
class MetafileRecordWeigher {
public:
    explicit MetafileRecordWeigher(const RECT& area) : reach_(area) {}

    RecordWeight weigh(HDC dc, const ENHMETARECORD& record);
    // Whether the record just weighed plays inside an open path bracket.
    bool pathOpen() const { return reach_.pathOpen(); }

private:
    DeviceReachGuard reach_;
    ClipTracker clips_;
    // The entries palettes were resized to, in bytes: never taken back,
    // however the file deletes or resizes them again.
    double paletteBytes_ = 0;
};
