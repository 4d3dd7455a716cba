#include "support/message_pump.h"

#include "support/queue_idle.h"
#include "ui/core/manager/ui_manager.h"

namespace controls_testing {
namespace {

// Runs the messages until the condition holds or the time since `start` is
// up; answers the condition. Unless the condition already holds, the queue is
// run at least once, however late the wait starts.
bool PumpWhileNot(const std::function<bool()>& done, DWORD start, DWORD timeoutMs)
{
    for (bool first = true; !done(); first = false) {
        if (!first && GetTickCount() - start >= timeoutMs) {
            return done();
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!SkinUI::CUIManager::PreTranslateMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (!done()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

}  // namespace

void PumpMessages(DWORD ms)
{
    const DWORD start = GetTickCount();
    PumpWhileNot([&] { return GetTickCount() - start >= ms; }, start, ms);
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    return PumpWhileNot(done, start, timeoutMs) && PumpWhileNot(testing_support::QueueIdle, start, timeoutMs) &&
           done();
}

bool PumpMessagesUntilIdle(DWORD timeoutMs)
{
    return PumpWhileNot(testing_support::QueueIdle, GetTickCount(), timeoutMs);
}

}  // namespace controls_testing
