#include "utility/tasks/timer_handle.h"

#include "utility/tasks/ui_task_dispatcher.h"

TimerHandle::~TimerHandle()
{
    stop();
}

bool TimerHandle::start(UINT periodMs, Runable* unit)
{
    if (periodMs == 0 || unit == nullptr) {
        return false;
    }
    stop();
    UiTaskDispatcher* dispatcher = UiTaskDispatcher::instance();
    if (dispatcher == nullptr) {
        return false;
    }
    id_ = dispatcher->setTimer(periodMs, unit);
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
