#pragma once

#include "utility/tasks/runable.h"

#include <windows.h>

// Holds one dispatcher timer: its unit runs on the UI thread at every tick
// until stop(). Destroying the handle stops the timer.
class TimerHandle {
public:
    TimerHandle() = default;
    ~TimerHandle();
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;

    // Takes the unit. A period of 0, a null unit or a failed timer is
    // refused (false, the unit stays with the caller). A timer already held
    // is stopped first, so it cannot keep running with no one left to stop it.
    [[nodiscard]] bool start(UINT periodMs, RunablePtr&& unit);
    // Releases the unit; does nothing when no timer is held.
    void stop();

    UINT_PTR id() const { return id_; }

private:
    UINT_PTR id_ = 0;
};
