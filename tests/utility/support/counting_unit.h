#pragma once

#include "utility/tasks/runable.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace testsupport {

// What happened to the units that share one record.
struct UnitCounts {
    std::atomic<int> constructed{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> runs{0};
    std::atomic<DWORD> lastRunThread{0};

    int alive() const { return constructed - destroyed; }
};

// A unit that counts its life and its runs, then calls an optional action.
class CountingUnit : public Runable {
public:
    explicit CountingUnit(UnitCounts& counts, std::function<void()> action = {})
        : counts_(counts), action_(std::move(action))
    {
        ++counts_.constructed;
    }
    ~CountingUnit() override { ++counts_.destroyed; }

    void run() override
    {
        ++counts_.runs;
        counts_.lastRunThread = ::GetCurrentThreadId();
        if (action_) {
            action_();
        }
    }

private:
    UnitCounts& counts_;
    std::function<void()> action_;
};

inline RunablePtr countingUnit(UnitCounts& counts, std::function<void()> action = {})
{
    return RunablePtr(new CountingUnit(counts, std::move(action)));
}

}  // namespace testsupport
