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

    // A period of 0 or a null unit is refused (false, the caller keeps the
    // unit). A timer already held is stopped first, so it cannot keep
    // running with no one left to stop it.
    bool start(UINT periodMs, Runable* unit);
    // Releases the unit; does nothing when no timer is held.
    void stop();

    UINT_PTR id() const { return id_; }

private:
    UINT_PTR id_ = 0;
};
