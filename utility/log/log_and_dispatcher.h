#pragma once

namespace common {

// The first start-up call, on the main thread before any other thread
// exists: routes log lines to the log file writer (which openLogFile then
// creates) and creates the UI-thread dispatcher, making the calling thread
// the UI thread. False when the dispatcher's window could not be made;
// logging is installed either way.
bool initLogAndDispatcher();

}  // namespace common
