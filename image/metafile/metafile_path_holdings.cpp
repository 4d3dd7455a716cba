#include "image/metafile/metafile_path_holdings.h"

#include <algorithm>
#include <vector>

#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_record_points.h"
#include "image/metafile/metafile_text_bound.h"

namespace {

// The points a record adds to an open path: a point record's points and a
// move opening each figure; a text record's glyph outlines; any other shape
// (an ellipse, an arc, a rectangle) its outline of Béziers.
double pointsAdded(const ENHMETARECORD& record)
{
    const uint64_t characters = textCharactersDrawn(record);
    if (characters != 0) {
        return static_cast<double>(characters) * kPathPointsPerGlyph;
    }
    const std::vector<std::vector<POINT>> figures = recordPointFigures(record);
    if (figures.empty()) {
        return kPathPointsPerShape;
    }
    double points = 0;
    for (const std::vector<POINT>& figure : figures) {
        points += static_cast<double>(figure.size()) + 1;
    }
    return points;
}

// Records after which GDI holds a closed path that differs.
bool remakesClosedPath(DWORD type)
{
    return type == EMR_ENDPATH || type == EMR_FLATTENPATH || type == EMR_WIDENPATH || type == EMR_RESTOREDC;
}

// Records that use a closed path up: it is gone once they have played.
bool usesUpClosedPath(DWORD type)
{
    return type == EMR_FILLPATH || type == EMR_STROKEPATH || type == EMR_STROKEANDFILLPATH ||
           type == EMR_SELECTCLIPPATH;
}

}  // namespace

RegionWeight PathHoldings::follow(HDC dc, const ENHMETARECORD& record, bool addsToPath, bool insidePath)
{
    if (readBack_) {
        // No closed path answers -1: then what the records added stands.
        const int held = GetPath(dc, nullptr, nullptr, 0);
        points_ = held >= 0 ? held : points_;
        readBack_ = false;
    }
    const DWORD type = record.iType;
    double copied = 0;
    switch (type) {
    case EMR_HEADER:
        points_ = 0;
        saved_.start(dc);
        break;
    case EMR_BEGINPATH:
    case EMR_ABORTPATH:
        points_ = 0;
        break;
    case EMR_SAVEDC:
        copied = points_;
        saved_.save(points_);
        break;
    case EMR_RESTOREDC: {
        const std::optional<double> restored = saved_.restore(restoreLevel(record));
        points_ = restored ? *restored : std::max(points_, saved_.largest());
        break;
    }
    default:
        if (addsToPath) {
            points_ += pointsAdded(record);
        } else if (usesUpClosedPath(type) && !insidePath) {
            points_ = 0;
        }
        break;
    }
    readBack_ = remakesClosedPath(type);
    return RegionWeight{copied * kPathCopyNanosecondsPerPoint,
                        saved_.heldBytes() + points_ * kPathBytesPerPoint * kOpenPathGrowth};
}
