#include "image/metafile/metafile_path_bracket.h"

#include <cstddef>
#include <cstdint>

#include "image/metafile/metafile_record.h"

namespace {

// EMR_RESTOREDC: the level after the type and the size, negative counting
// back from the latest save.
constexpr size_t kRestoreLevelAt = 8;

// How many states `dc` holds saved: a save answers its own level and is taken
// back at once.
int savedStates(HDC dc)
{
    const int level = SaveDC(dc);
    if (level <= 0) {
        return 0;
    }
    RestoreDC(dc, level);
    return level - 1;
}

}  // namespace

void PathBracketTracker::follow(HDC dc, const ENHMETARECORD& record)
{
    switch (record.iType) {
    case EMR_HEADER:
        savedBeforePlayback_ = savedStates(dc);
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
    case EMR_RESTOREDC: {
        const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
        restore(static_cast<int32_t>(view.U32(kRestoreLevelAt)));
        break;
    }
    default:
        break;
    }
}

void PathBracketTracker::restore(int32_t level)
{
    // The saves the metafile made, counted back from the latest; a level
    // the device context does not hold fails and changes nothing, but one
    // this tracker cannot place is taken as leaving no bracket open.
    const int64_t saves = static_cast<int64_t>(saved_.size());
    const int64_t back = level < 0 ? -static_cast<int64_t>(level) : savedBeforePlayback_ + saves + 1 - int64_t{level};
    if (level == 0 || back < 1 || back > saves) {
        current_ = PathState::None;
        if (level != 0 && back > saves && back <= saves + savedBeforePlayback_) {
            // Back into the states saved before the metafile played, which
            // hold no path.
            saved_.clear();
        }
        return;
    }
    current_ = saved_[static_cast<size_t>(saves - back)];
    saved_.resize(static_cast<size_t>(saves - back));
}
