#pragma once

#include <windows.h>

// The start-up's time line in the log: one line per step, each with the
// milliseconds since the process was created, so that a slow start shows
// which step took the time.

namespace common {

// Milliseconds from `from` to `to`; negative when `to` lies before `from`.
long long millisecondsBetween(const FILETIME& from, const FILETIME& to);

// Milliseconds since this process was created (GetProcessTimes); -1 when the
// system does not tell.
long long millisecondsSinceProcessStart();

// Logs "startup step <step>: <n> ms after the process start", with n now,
// or the given milliseconds for a step reached before the log was open.
void logStartupStep(const wchar_t* step);
void logStartupStep(const wchar_t* step, long long millisecondsAfterStart);

}  // namespace common
