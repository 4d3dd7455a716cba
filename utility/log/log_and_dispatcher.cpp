/*
 * Installs the log sink before creating the dispatcher, so writeLog already forwards messages
 * during creation.
 */
#include "utility/log/log_and_dispatcher.h"

#include "utility/log/log.h"
#include "utility/log/log_stream.h"
#include "utility/tasks/ui_task_dispatcher.h"

namespace common {

bool initLogAndDispatcher()
{
    setLogSink(&fileLogSink);
    return UiTaskDispatcher::createInstance();
}

}  // namespace common
