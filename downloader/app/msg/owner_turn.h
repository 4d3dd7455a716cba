#pragma once

#include <windows.h>

namespace msg {

// The boxes over one owner window take turns, so that they never stack and
// the owner never takes input under one: the box whose turn it is shows and
// holds its owner disabled; a box asked for meanwhile waits hidden and shows
// when the boxes before it have gone. When the last box goes the owner is
// enabled again and, when the box had the activation, gets it back. A box
// holds one turn as a member; it leaves its turn on its close road, before
// its window is destroyed, or at the latest when the turn is destroyed. UI
// thread only.
class OwnerTurn {
public:
    OwnerTurn() = default;
    ~OwnerTurn();
    OwnerTurn(const OwnerTurn&) = delete;
    OwnerTurn& operator=(const OwnerTurn&) = delete;

    // Queues the box behind the owner's other boxes and shows it with
    // activation when it is first. Without an owner the box just shows.
    void join(HWND owner, HWND box);
    // Shows the box again with activation when it is its turn; a waiting box
    // stays hidden.
    void bringForward();
    // Leaves the line; only the first call counts.
    void leave();

    bool isShowing() const;
    bool isWaiting() const;

private:
    HWND owner_ = nullptr;
    HWND box_ = nullptr;
};

}  // namespace msg
