#include "downloader/app/msg/owner_turn.h"

#include <algorithm>
#include <deque>
#include <map>

namespace msg {
namespace {

// Per owner, its boxes in the order they were asked for; the first is shown.
using Lines = std::map<HWND, std::deque<HWND>>;

Lines& lines()
{
    static Lines all;
    return all;
}

void showActive(HWND box)
{
    if (!::IsWindow(box)) {
        return;
    }
    ::ShowWindow(box, SW_SHOWNORMAL);
    ::SetForegroundWindow(box);
    ::SetActiveWindow(box);
}

// The owner takes input again; the activation comes back to it unless
// another window of the program took it meanwhile.
void releaseOwner(HWND owner, HWND leavingBox)
{
    if (!::IsWindow(owner)) {
        return;
    }
    ::EnableWindow(owner, TRUE);
    if (!::IsWindowVisible(owner)) {
        return;
    }
    const HWND active = ::GetActiveWindow();
    if (active == nullptr || active == leavingBox || active == owner) {
        ::SetForegroundWindow(owner);
        ::SetActiveWindow(owner);
    }
}

}  // namespace

OwnerTurn::~OwnerTurn() { leave(); }

void OwnerTurn::join(HWND owner, HWND box)
{
    leave();
    box_ = box;
    if (owner == nullptr || !::IsWindow(owner)) {
        showActive(box);
        return;
    }
    owner_ = owner;
    std::deque<HWND>& line = lines()[owner];
    line.push_back(box);
    if (line.size() == 1) {
        // Disabled first, so the activation cannot fall back to the owner
        // between the two steps.
        ::EnableWindow(owner, FALSE);
        showActive(box);
    }
}

bool OwnerTurn::isShowing() const
{
    if (owner_ == nullptr) {
        return false;
    }
    const auto found = lines().find(owner_);
    return found != lines().end() && !found->second.empty() && found->second.front() == box_;
}

bool OwnerTurn::isWaiting() const { return owner_ != nullptr && !isShowing(); }

void OwnerTurn::bringForward()
{
    if (owner_ == nullptr || isShowing()) {
        showActive(box_);
        ::BringWindowToTop(box_);
    }
}

void OwnerTurn::leave()
{
    if (owner_ == nullptr) {
        box_ = nullptr;
        return;
    }
    const HWND owner = owner_;
    const HWND box = box_;
    owner_ = nullptr;
    box_ = nullptr;
    const auto found = lines().find(owner);
    if (found == lines().end()) {
        return;
    }
    std::deque<HWND>& line = found->second;
    const bool wasShowing = !line.empty() && line.front() == box;
    line.erase(std::remove(line.begin(), line.end(), box), line.end());
    if (!wasShowing) {
        return;
    }
    // The next box whose window still exists takes the turn.
    while (!line.empty() && !::IsWindow(line.front())) {
        line.pop_front();
    }
    if (!line.empty()) {
        showActive(line.front());
        return;
    }
    lines().erase(found);
    releaseOwner(owner, box);
}

}  // namespace msg
