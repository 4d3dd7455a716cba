#pragma once

#include <windows.h>

#include <functional>

namespace controls_testing {

// Runs the thread's message loop, through the manager's pre-translation, for
// the given time.
void PumpMessages(DWORD ms);

// Pumps until the condition holds or the time is up, then a little longer so
// that the repaint it caused reaches the screen; answers the condition.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = 4000);

}  // namespace controls_testing
