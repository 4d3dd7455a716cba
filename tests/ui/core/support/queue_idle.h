#pragma once

#include <windows.h>

namespace testing_support {

// True when the thread's queue holds nothing but timers: what was posted,
// sent, typed or asked to be repainted so far, and what that queued in turn,
// has been handled.
inline bool QueueIdle()
{
    constexpr UINT kWork = QS_POSTMESSAGE | QS_SENDMESSAGE | QS_INPUT | QS_PAINT;
    return HIWORD(GetQueueStatus(kWork)) == 0;
}

}  // namespace testing_support
