#pragma once

#include <windows.h>

#include <functional>

#include "support/hang_guard.h"

namespace controls_testing {

// Runs the thread's message loop, through the manager's pre-translation, for
// the given time.
void PumpMessages(DWORD ms);

// Pumps until the condition holds, then until the queue is idle so that the
// repaint it caused reaches the screen; false when the time ran out first.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = testing_support::kEventHangGuardMs);

// Pumps until the queue is idle: what was posted, typed or asked to be
// repainted so far has been handled.
bool PumpMessagesUntilIdle(DWORD timeoutMs = testing_support::kEventHangGuardMs);

}  // namespace controls_testing
