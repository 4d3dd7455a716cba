#pragma once

#include <windows.h>

namespace testing_support {

// How long a window test waits for an event it goes on to check. Only a hang
// reaches it: on a loaded machine the test's thread may go without a core for
// much of a second, so a wait is ended by the event, never by a time.
constexpr DWORD kEventHangGuardMs = 10000;

}  // namespace testing_support
