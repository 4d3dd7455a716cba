/*
 * Keeps at most one dispatcher timer by its id, where 0 means none.
 */
#include "utility/tasks/timer_handle.h"

#include "utility/tasks/ui_task_dispatcher.h"

#include <utility>

TimerHandle::~TimerHandle()
{
    stop();
}

bool TimerHandle::start(UINT periodMs, RunablePtr&& unit)
{
    if (periodMs == 0 || !unit) {
        return false;
    }
    // Follows the argument check, so a refused period of 0 leaves a held timer running, while a
    // failure further down has already ended it.
    stop();
    UiTaskDispatcher* dispatcher = UiTaskDispatcher::instance();
    if (dispatcher == nullptr) {
        return false;
    }
    id_ = dispatcher->setTimer(periodMs, std::move(unit));
    return id_ != 0;
}

void TimerHandle::stop()
{
    if (id_ == 0) {
        return;
    }
    // An id is only ever held after a dispatcher handed it out.
    UiTaskDispatcher::instance()->killTimer(id_);
    id_ = 0;
}
