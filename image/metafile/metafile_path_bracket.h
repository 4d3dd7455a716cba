#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "image/metafile/metafile_save_levels.h"

// Whether a path bracket is open on the playing device context, followed
// record by record as the player keeps it: the path is part of the state
// SAVEDC saves and RESTOREDC brings back, BEGINPATH opens a bracket, ENDPATH
// closes it, ABORTPATH discards it. Inside an open bracket a shape only adds
// to the path, so the reach guard may let it pass unchecked; that skip is
// earned only where the state is known. After a restore the tracker cannot
// follow exactly, it takes the bracket as not open and forgets every save it
// knew of, since it no longer knows which of them the device context holds:
// the shapes after it are checked until a bracket opens again, and a later
// restore is followed only back to a save made since.
class PathBracketTracker {
public:
    // Notes `record` (a state record or any other) as it is about to play
    // on `dc`.
    void follow(HDC dc, const ENHMETARECORD& record);
    bool open() const { return current_ == PathState::Open; }

private:
    enum class PathState { None, Open, Closed };

    void restore(int32_t level);

    PathState current_ = PathState::None;
    // The path state of each save the tracker knows the device context
    // holds, the latest last.
    // Those the device context holds beneath hold no path.
    std::vector<PathState> saved_;
    SaveLevels levels_;
};
