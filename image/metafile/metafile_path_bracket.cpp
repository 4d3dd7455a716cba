#include "image/metafile/metafile_path_bracket.h"

#include <cstddef>
#include <cstdint>

#include "image/metafile/metafile_record.h"

namespace {

// EMR_RESTOREDC: the level after the type and the size, negative counting
// back from the latest save, positive counting up from the first.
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
        saved_.clear();
        savedBeneath_ = savedStates(dc);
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
        // A record too short to hold its level is read as level 0, which
        // nothing follows.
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
    // How many of the saves the tracker knows the restore takes back, the
    // last of them being the state it brings back. Any other restore (level
    // 0, one past the saves the tracker knows, an absolute one once the
    // count beneath them is unknown) failed in GDI or took back states the
    // tracker has no record of, and it cannot tell which: it keeps nothing
    // it knew.
    const int64_t known = static_cast<int64_t>(saved_.size());
    int64_t back = 0;
    if (level < 0) {
        back = -int64_t{level};
    } else if (level > 0 && savedBeneath_) {
        back = *savedBeneath_ + known + 1 - level;
    }
    if (back >= 1 && back <= known) {
        current_ = saved_[static_cast<size_t>(known - back)];
        saved_.resize(static_cast<size_t>(known - back));
        return;
    }
    current_ = PathState::None;
    forgetSaves();
}

void PathBracketTracker::forgetSaves()
{
    saved_.clear();
    savedBeneath_.reset();
}
