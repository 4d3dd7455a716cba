#pragma once

#include <windows.h>

#include <limits>

#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_path_holdings.h"
#include "image/metafile/metafile_pattern_weight.h"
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
    // The bytes of the region the record builds, and of the state the
    // player holds meanwhile: the copies of the clip and the path that saves
    // keep, the path, converted patterns, resized palettes.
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
// (ClipTracker), the path held and each save's copy of it (PathHoldings),
// and patterns converted as they are selected (PatternSelections), at the rates of metafile_cost_rates.h.
class MetafileRecordWeigher {
public:
    explicit MetafileRecordWeigher(const RECT& area) : reach_(area) {}

    // `nanosecondsLeft`: what the record may be charged before the file's
    // budget runs out (DeviceReachGuard::judge).
    RecordWeight weigh(HDC dc, const ENHMETARECORD& record,
                       double nanosecondsLeft = std::numeric_limits<double>::infinity());
    // Whether the record just weighed plays inside an open path bracket.
    bool pathOpen() const { return reach_.pathOpen(); }

private:
    DeviceReachGuard reach_;
    ClipTracker clips_;
    PathHoldings paths_;
    PatternSelections patterns_;
    // The entries palettes were resized to, in bytes: never taken back,
    // however the file deletes or resizes them again.
    double paletteBytes_ = 0;
};
