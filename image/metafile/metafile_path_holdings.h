#pragma once

#include <windows.h>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_region_weight.h"
#include "image/metafile/metafile_save_levels.h"

// The path the player holds, open or closed, and the copies of it that
// saves keep. GDI holds a path's points in arrays it grows as records add
// to an open path, and each SAVEDC copies the path with the rest of the
// state until its RESTOREDC: a 200,000-point path saved 400 times holds
// some 700 MiB, and text set in a path that is never closed gathers its
// glyphs' outlines. So the points are followed record by record: inside an
// open bracket those each record adds, counted from the record (its
// points, a shape's outline, kPathPointsPerGlyph for each glyph, never
// asking GDI for the path as it grows); once the bracket is closed,
// flattened or widened, GDI's own count of the path it holds.
class PathHoldings {
public:
    // Notes `record` as it is about to play on `dc`; `addsToPath` when it
    // only adds to the open bracket, `insidePath` when a bracket was open
    // before it. What the record costs the player for the path it copies,
    // and the bytes of the path and of every copy then held.
    RegionWeight follow(HDC dc, const ENHMETARECORD& record, bool addsToPath, bool insidePath);

private:
    double points_ = 0;
    // Whether GDI's count of a closed path is to be read before the next
    // record.
    bool readBack_ = false;
    SavedCopies saved_{kPathBytesPerPoint};
};
