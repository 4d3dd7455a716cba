#pragma once

#include <windows.h>

// Wall time in milliseconds from the performance counter, for the benchmarks.
inline double benchNowMs()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Kernel and user time, as GetThreadTimes and GetProcessTimes give them, in milliseconds.
inline double benchCpuMs(const FILETIME& kernel, const FILETIME& user)
{
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// CPU time of the calling thread in milliseconds: on a machine busy with
// other work it moves far less than wall time (its resolution is coarser).
inline double benchThreadCpuMs()
{
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return benchCpuMs(kernel, user);
}

// CPU time of the whole process in milliseconds: counts the work a decoder
// hands to threads of its own, which the calling thread's time leaves out.
inline double benchProcessCpuMs()
{
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return benchCpuMs(kernel, user);
}
