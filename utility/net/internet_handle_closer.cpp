#include "utility/net/internet_handle_closer.h"

#include "utility/scoped_resource.h"
#include "utility/tasks/critical_section.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <new>
#include <utility>

namespace utility {

namespace {

constexpr DWORD kHeldPollMs = 1;

std::atomic<int> closerHolds{0};

void waitWhileHeld() noexcept
{
    while (closerHolds.load(std::memory_order_acquire) > 0) {
        ::Sleep(kHeldPollMs);
    }
}

// Closes the handles in the chain's order (a vector's destructor promises
// none).
void closeInOrder(InternetHandleChain& chain) noexcept
{
    for (ScopedInternetHandle& handle : chain) {
        handle.reset();
    }
    chain.clear();
}

// The chains waiting for a closer, and how many closers are free to take one
// (started or between two chains). Every waiting chain has a free closer of
// its own, so none waits behind a close that takes long.
class CloserQueue {
public:
    void add(InternetHandleChain& chain) noexcept
    {
        bool queued = false;
        bool startCloser = false;
        {
            CriticalSectionLock guard(lock_);
            try {
                waiting_.push_back(std::move(chain));
                queued = true;
            } catch (const std::bad_alloc&) {
            }
            if (queued && waiting_.size() > static_cast<std::size_t>(freeClosers_)) {
                ++freeClosers_;
                startCloser = true;
            }
        }
        if (!queued) {
            closeInOrder(chain);
            return;
        }
        if (startCloser && !startThread()) {
            closeAllHere();
        }
    }

private:
    static DWORD WINAPI closerMain(void* queue)
    {
        static_cast<CloserQueue*>(queue)->closeUntilEmpty();
        return 0;
    }

    bool startThread() noexcept
    {
        const ScopedHandle thread(::CreateThread(nullptr, 0, &CloserQueue::closerMain, this, 0, nullptr));
        if (!thread) {
            CriticalSectionLock guard(lock_);
            --freeClosers_;
        }
        return static_cast<bool>(thread);
    }

    // A closer's life: one chain at a time, free while between two; it ends
    // when nothing waits.
    void closeUntilEmpty() noexcept
    {
        for (;;) {
            waitWhileHeld();
            InternetHandleChain chain;
            {
                CriticalSectionLock guard(lock_);
                --freeClosers_;
                if (!takeNext(chain)) {
                    return;
                }
            }
            closeInOrder(chain);
            CriticalSectionLock guard(lock_);
            ++freeClosers_;
        }
    }

    // No closer could be started: what waits is closed on this thread.
    void closeAllHere() noexcept
    {
        for (;;) {
            InternetHandleChain chain;
            {
                CriticalSectionLock guard(lock_);
                if (!takeNext(chain)) {
                    return;
                }
            }
            closeInOrder(chain);
        }
    }

    // Moves the oldest waiting chain into chain; false when none waits. The
    // caller holds lock_.
    bool takeNext(InternetHandleChain& chain) noexcept
    {
        if (waiting_.empty()) {
            return false;
        }
        chain = std::move(waiting_.front());
        waiting_.pop_front();
        return true;
    }

    CriticalSection lock_;
    std::deque<InternetHandleChain> waiting_;
    int freeClosers_ = 0;
};

CloserQueue* closerQueue() noexcept
{
    // Never destroyed: a closer may still run while the process ends.
    static CloserQueue* const queue = new (std::nothrow) CloserQueue;
    return queue;
}

}  // namespace

void closeInternetHandlesLater(InternetHandleChain chain) noexcept
{
    if (chain.empty()) {
        return;
    }
    CloserQueue* const queue = closerQueue();
    if (queue == nullptr) {
        closeInOrder(chain);
        return;
    }
    queue->add(chain);
}

InternetHandleCloserHold::InternetHandleCloserHold() noexcept
{
    closerHolds.fetch_add(1, std::memory_order_acq_rel);
}

InternetHandleCloserHold::~InternetHandleCloserHold()
{
    closerHolds.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace utility
