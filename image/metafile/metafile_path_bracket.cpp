#include "image/metafile/metafile_path_bracket.h"

#include <cstddef>
#include <cstdint>

void PathBracketTracker::follow(HDC dc, const ENHMETARECORD& record)
{
    switch (record.iType) {
    case EMR_HEADER:
        saved_.clear();
        levels_.start(dc);
        break;
    case EMR_BEGINPATH:
        current_ = PathState::Open;
        break;
    case EMR_ENDPATH:
        if (current_ == PathState::Open) {
            current_ = PathState::Closed;
        }
        break;
    case EMR_ABORTPATH:
        current_ = PathState::None;
        break;
    // Drawn or made the clip, a closed path is used up; an open bracket
    // makes them fail and stays open.
    case EMR_STROKEPATH:
    case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_SELECTCLIPPATH:
        if (current_ == PathState::Closed) {
            current_ = PathState::None;
        }
        break;
    case EMR_SAVEDC:
        saved_.push_back(current_);
        break;
    case EMR_RESTOREDC:
        restore(restoreLevel(record));
        break;
    default:
        break;
    }
}

void PathBracketTracker::restore(int32_t level)
{
    // A restore that cannot be placed among the saves the tracker knows
    // failed in GDI or took back states it has no record of, and it cannot
    // tell which: it keeps nothing it knew.
    const int64_t known = static_cast<int64_t>(saved_.size());
    const std::optional<int64_t> back = levels_.takenBack(level, known);
    if (back) {
        current_ = saved_[static_cast<size_t>(known - *back)];
        saved_.resize(static_cast<size_t>(known - *back));
        return;
    }
    current_ = PathState::None;
    saved_.clear();
}
