/*
 * Installs the file log sink, then creates the UI task dispatcher and returns that result.
 */
#include "utility/log_and_dispatcher.h"

#include "utility/log.h"
#include "utility/log_stream.h"
#include "utility/ui_task_dispatcher.h"

namespace common {

bool initLogAndDispatcher()
{
    setLogSink(&fileLogSink);
    return UiTaskDispatcher::createInstance();
}

}  // namespace common
