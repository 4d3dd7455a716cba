#pragma once

#include "utility/tasks/runable.h"

#include <functional>

// The owner key of a component's posted units: a component embeds one and
// posts through it; its address is the key. Destroying it drops whatever the
// component still has queued, so no unit outlives the object it calls.
//
// Cancelling (cancelAll or the destructor) belongs on the UI thread. From
// another thread it also waits for a unit of this owner that is running on
// the UI thread to return, so a component may go away on a worker thread as
// long as its units never wait for that thread.
class TaskOwner {
public:
    TaskOwner() = default;
    ~TaskOwner();
    TaskOwner(const TaskOwner&) = delete;
    TaskOwner& operator=(const TaskOwner&) = delete;

    // Takes the unit; false (the unit stays with the caller) when there is
    // no dispatcher or the post fails.
    [[nodiscard]] bool post(RunablePtr&& unit);
    void cancelAll();
};

// Posts under a process-wide owner that is never cancelled before exit.
[[nodiscard]] bool postToUiThread(RunablePtr&& unit);
// Refuses an empty function. On any failure the wrapped copy is released here.
[[nodiscard]] bool postFunctionToUiThread(std::function<void()> function);
