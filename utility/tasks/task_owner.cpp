/*
 * Forwards posts and cancels to the UI-thread dispatcher, with the owner's own address as the key
 * that ties queued units to it; the free functions share one process-wide owner.
 */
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

bool TaskOwner::post(RunablePtr&& unit)
{
    UiTaskDispatcher* dispatcher = UiTaskDispatcher::instance();
    // With no dispatcher, && stops before the call; std::move is only a cast, so the unit has not
    // left the caller's pointer.
    return dispatcher != nullptr && dispatcher->post(this, std::move(unit));
}

void TaskOwner::cancelAll()
{
    if (UiTaskDispatcher* dispatcher = UiTaskDispatcher::instance()) {
        dispatcher->cancel(this);
    }
}

bool postToUiThread(RunablePtr&& unit)
{
    return processTaskOwner().post(std::move(unit));
}

bool postFunctionToUiThread(std::function<void()> function)
{
    // An empty function would throw on the UI thread, far from the mistake.
    if (!function) {
        return false;
    }
    return postToUiThread(makeFunctionRunable(std::move(function)));
}
