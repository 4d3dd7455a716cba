/*
 * Asks Windows for this process's times and memory counters, leaving at 0 the figure whose query
 * fails.
 */
#include "process_usage.h"

#include <windows.h>
#include <psapi.h>

namespace {

uint64_t ticksOf(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

ProcessUsage currentProcessUsage()
{
    ProcessUsage usage{};
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        constexpr uint64_t kTicksPerMs = 10000;  // FILETIME counts 100 ns
        // Summed before dividing, so the two parts are not each rounded down: 15000 + 15000 ticks
        // give 3 ms, not 2.
        usage.processorMs = (ticksOf(kernel) + ticksOf(user)) / kTicksPerMs;
    }
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        usage.peakBytes = counters.PeakWorkingSetSize;
    }
    return usage;
}
