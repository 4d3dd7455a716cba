/*
 * Keeps a stack of what each save copied: start counts the states already on the device context,
 * save pushes, and restore turns a level into a number of copies to pop.
 */
#include "image/metafile/metafile_save_levels.h"

#include <algorithm>
#include <cstddef>

#include "image/metafile/metafile_record.h"

namespace {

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

void SaveLevels::start(HDC dc)
{
    savedBeneath_ = savedStates(dc);
}

std::optional<int64_t> SaveLevels::takenBack(int32_t level, int64_t known)
{
    int64_t back = 0;
    if (level < 0) {
        // Widened before negating, so the lowest int32_t does not overflow.
        back = -int64_t{level};
    } else if (level > 0 && savedBeneath_) {
        // With 2 states beneath and 3 known, the saves are levels 3 to 5: level 4 gives 2 + 3 + 1
        // - 4 = 2 back.
        back = *savedBeneath_ + known + 1 - level;
    }
    if (back >= 1 && back <= known) {
        return back;
    }
    savedBeneath_.reset();
    return std::nullopt;
}

void SavedCopies::start(HDC dc)
{
    copies_.clear();
    heldUnits_ = 0;
    levels_.start(dc);
}

void SavedCopies::save(double units)
{
    // Units 5, 9, 3 store maxima 5, 9, 9, so popping needs no rescan.
    copies_.push_back(Copy{units, std::max(units, largest())});
    heldUnits_ += units;
}

std::optional<double> SavedCopies::restore(int32_t level)
{
    const std::optional<int64_t> back = levels_.takenBack(level, static_cast<int64_t>(copies_.size()));
    if (!back) {
        return std::nullopt;
    }
    double restored = 0;
    for (int64_t i = 0; i < *back; ++i) {
        // The last one popped, the oldest taken back, is the state restored.
        restored = copies_.back().units;
        heldUnits_ -= restored;
        copies_.pop_back();
    }
    return restored;
}

int32_t restoreLevel(const ENHMETARECORD& record)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    return static_cast<int32_t>(view.U32(kRestoreLevelAt));
}
