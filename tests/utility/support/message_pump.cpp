/*
 * Runs a message loop on the calling thread that drains the queue, tests the condition, then
 * sleeps until new input or a short timeout.
 */
#include "tests/utility/support/message_pump.h"

namespace testsupport {

namespace {

constexpr DWORD kPollMs = 10;

void dispatchPending()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace

bool pumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        // Draining comes first, so done() sees the effects of those messages and runs once even
        // with a timeout of 0.
        dispatchPending();
        if (done()) {
            return true;
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) {
            return false;
        }
        // Clipped to the time left: with 4 ms to go it waits 4, not 10.
        const DWORD wait = static_cast<DWORD>(deadline - now < kPollMs ? deadline - now : kPollMs);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
}

void pumpMessagesFor(DWORD durationMs)
{
    pumpMessagesUntil([] { return false; }, durationMs);
}

}  // namespace testsupport
