#pragma once

#include <windows.h>

#include <functional>

namespace testsupport {

// Dispatches the calling thread's messages until done() holds or the time is
// up; true when done() held. done() is checked at least every 10 ms, so it may
// watch state that other threads change.
bool pumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

// Dispatches the calling thread's messages for the given time.
void pumpMessagesFor(DWORD durationMs);

}  // namespace testsupport
