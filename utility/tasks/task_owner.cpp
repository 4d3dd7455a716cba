#include "utility/tasks/task_owner.h"

#include "utility/tasks/ui_task_dispatcher.h"

#include <utility>

namespace {

TaskOwner& processTaskOwner()
{
    static TaskOwner owner;
    return owner;
}

}  // namespace

TaskOwner::~TaskOwner()
{
    cancelAll();
}

bool TaskOwner::post(Runable* unit)
{
    UiTaskDispatcher* dispatcher = UiTaskDispatcher::instance();
    return dispatcher != nullptr && dispatcher->post(this, unit);
}

void TaskOwner::cancelAll()
{
    if (UiTaskDispatcher* dispatcher = UiTaskDispatcher::instance()) {
        dispatcher->cancel(this);
    }
}

bool postToUiThread(Runable* unit)
{
    return processTaskOwner().post(unit);
}

bool postFunctionToUiThread(std::function<void()> function)
{
    // An empty function would throw on the UI thread, far from the mistake.
    if (!function) {
        return false;
    }
    RunablePtr unit(makeFunctionRunable(std::move(function)));
    if (!postToUiThread(unit.get())) {
        return false;
    }
    unit.release();  // the dispatcher owns it now
    return true;
}
