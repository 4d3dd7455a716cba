#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Whether a path bracket is open on the playing device context, followed
// record by record as the player keeps it: the path is part of the state
// SAVEDC saves and RESTOREDC brings back, BEGINPATH opens a bracket, ENDPATH
// closes it, ABORTPATH discards it. Inside an open bracket a shape only adds
// to the path, so the reach guard may let it pass unchecked; that skip is
// earned only where the state is known. A restore the tracker cannot follow
// leaves it taking the bracket as not open, so the shapes after it are
// checked.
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
    // The path state of each SAVEDC of the metafile, the latest last.
    std::vector<PathState> saved_;
    // How many states the device context held saved before the metafile's
    // first record: an absolute RESTOREDC counts them too.
    int savedBeforePlayback_ = 0;
};
