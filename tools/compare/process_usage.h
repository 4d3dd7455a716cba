#pragma once

#include <cstdint>

// What this process has spent so far: processor time (user and kernel) and
// the peak of its working set.
//
// The peak is PeakWorkingSetSize, not PeakPagefileUsage: Wine answers the
// latter with the current commit, which is back to a few MiB once the decode
// has freed its picture; its working set peak is the kernel's high-water mark.
struct ProcessUsage {
    uint64_t processorMs;
    uint64_t peakBytes;
};
ProcessUsage currentProcessUsage();
