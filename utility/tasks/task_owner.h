#pragma once

#include "utility/tasks/runable.h"

#include <functional>

// The owner key of a component's posted units: a component embeds one and
// posts through it; its address is the key. Destroying it drops whatever the
// component still has queued, so no unit outlives the object it calls.
class TaskOwner {
public:
    TaskOwner() = default;
    ~TaskOwner();
    TaskOwner(const TaskOwner&) = delete;
    TaskOwner& operator=(const TaskOwner&) = delete;

    // False (the caller keeps the unit) when there is no dispatcher or the
    // post fails.
    bool post(Runable* unit);
    void cancelAll();
};

// Posts under a process-wide owner that is never cancelled before exit.
bool postToUiThread(Runable* unit);
// Refuses an empty function. On any failure the wrapped copy is released here.
bool postFunctionToUiThread(std::function<void()> function);
