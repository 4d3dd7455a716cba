#pragma once

#include <windows.h>

#include <cstdint>

#include "image/metafile/metafile_device_mapping.h"
#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_save_levels.h"

// The region records (FILLRGN, PAINTRGN, INVERTRGN, FRAMERGN and
// EXTSELECTCLIPRGN) hand the player a list of rectangles, which it joins
// into a region one at a time, each join walking the region built so far:
// a region of N rectangles costs it by N squared (a second at 20,000 1x1
// rectangles, a minute at 160,000), however they lie. A region filled,
// painted or inverted then costs the pixels of the picture its rectangles
// cover; a framed one the pixels of its frame, which lie within the pen's
// width of each rectangle's edges.

// The rectangles of a region record's region data as the player reads
// them: as many as its header counts (the record checks hold them to the
// record); none for any other record.
uint64_t regionRecordRectangles(const ENHMETARECORD& record);

// What the player spends on a region record before anything is drawn:
// building its region of `rectangles`.
struct RegionWeight {
    double nanoseconds = 0;
    double regionBytes = 0;
};
RegionWeight regionBuildWeight(uint64_t rectangles);

// The device pixels of `area` a fill, paint, invert or frame record covers,
// its rectangles taken through `mapping` (the player maps them as it maps a
// shape); 0 for EXTSELECTCLIPRGN, which paints nothing, and other records.
double regionRecordPixels(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area);

// What a region record costs the player: building its region and the
// pixels it paints (a clip joined to the clip held is the ClipTracker's);
// nothing for other records.
RegionWeight regionRecordWeight(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area);

// The clip region the playing device context holds, its meta region, and
// the copies of both that each SAVEDC keeps until its RESTOREDC. Each save
// copies the clip and the meta region as they stand, so a file of 400 saves
// after a 30,000-rectangle clip holds 190 MiB; and each record that changes
// the clip walks its rectangles. Followed record by record: the regions are
// read back from the device context (their rectangles) once a record that
// may change them has played. A record that copies, moves or joins the clip
// is charged its rectangles; a save is weighed too with the bytes every
// copy still held takes. A restore the tracker cannot place (an absolute
// level once the saves beneath are unknown, a level past the saves it
// knows) keeps every copy it knew of, never less than GDI holds.
class ClipTracker {
public:
    // Notes `record` as it is about to play on `dc`: what it costs the
    // player for the clip it copies, moves or joins (metafile_record_costs.h
    // kChargeClip), and the bytes of every copy then held.
    RegionWeight follow(HDC dc, const ENHMETARECORD& record);

private:
    uint64_t clipRectangles(HDC dc);

    bool clipChanged_ = true;
    uint64_t clipRectangles_ = 0;
    // The rectangles of the clip and meta region each save copied.
    SavedCopies saved_{kRegionBytesPerRectangle};
};
