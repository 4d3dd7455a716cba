/*
 * Logs how long after process creation a start-up step was reached. Creation time and current time
 * are both system-clock FILETIMEs, so they subtract directly.
 */
#include "utility/log/startup_steps.h"

#include "utility/log/log.h"

namespace common {
namespace {

// A FILETIME counts units of 100 nanoseconds.
constexpr long long kFileTimeTicksPerMillisecond = 10000;

long long ticksOf(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<long long>(value.QuadPart);
}

}  // namespace

long long millisecondsBetween(const FILETIME& from, const FILETIME& to)
{
    // The ticks are signed, so a reversed pair gives a negative result; division drops the
    // fraction, and 19,999 ticks count as 1 ms.
    return (ticksOf(to) - ticksOf(from)) / kFileTimeTicksPerMillisecond;
}

long long millisecondsSinceProcessStart()
{
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return -1;
    }
    FILETIME now = {};
    ::GetSystemTimeAsFileTime(&now);
    return millisecondsBetween(created, now);
}

void logStartupStep(const wchar_t* step) { logStartupStep(step, millisecondsSinceProcessStart()); }

void logStartupStep(const wchar_t* step, long long millisecondsAfterStart)
{
    WRITE_LOG(L"startup step %s: %d ms after the process start", step, static_cast<int>(millisecondsAfterStart));
}

}  // namespace common
