#include "utility/net/internet_handle_closer.h"

#include "utility/scoped_resource.h"
#include "utility/tasks/critical_section.h"

#include <windows.h>
#include <wininet.h>

#include <cstddef>
#include <deque>
#include <new>

namespace utility {

namespace {

// The handles waiting for a closer, and how many closers are free to take
// one (started or between two closes). Every waiting handle has a free
// closer of its own, so none waits behind a close that takes long.
class CloserQueue {
public:
    void add(HINTERNET handle) noexcept
    {
        bool queued = false;
        bool startCloser = false;
        {
            CriticalSectionLock guard(lock_);
            try {
                waiting_.push_back(handle);
                queued = true;
            } catch (const std::bad_alloc&) {
            }
            if (queued && waiting_.size() > static_cast<std::size_t>(freeClosers_)) {
                ++freeClosers_;
                startCloser = true;
            }
        }
        if (!queued) {
            ::InternetCloseHandle(handle);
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

    // A closer's life: one handle at a time, free while between two; it ends
    // when nothing waits.
    void closeUntilEmpty() noexcept
    {
        for (;;) {
            HINTERNET handle = nullptr;
            {
                CriticalSectionLock guard(lock_);
                --freeClosers_;
                handle = takeNext();
                if (handle == nullptr) {
                    return;
                }
            }
            ::InternetCloseHandle(handle);
            CriticalSectionLock guard(lock_);
            ++freeClosers_;
        }
    }

    // No closer could be started: what waits is closed on this thread.
    void closeAllHere() noexcept
    {
        for (;;) {
            HINTERNET handle = nullptr;
            {
                CriticalSectionLock guard(lock_);
                handle = takeNext();
            }
            if (handle == nullptr) {
                return;
            }
            ::InternetCloseHandle(handle);
        }
    }

    // The oldest waiting handle, taken off the queue; null when none waits.
    // The caller holds lock_.
    HINTERNET takeNext() noexcept
    {
        if (waiting_.empty()) {
            return nullptr;
        }
        HINTERNET handle = waiting_.front();
        waiting_.pop_front();
        return handle;
    }

    CriticalSection lock_;
    std::deque<HINTERNET> waiting_;
    int freeClosers_ = 0;
};

CloserQueue* closerQueue() noexcept
{
    // Never destroyed: a closer may still run while the process ends.
    static CloserQueue* const queue = new (std::nothrow) CloserQueue;
    return queue;
}

}  // namespace

void closeInternetHandleLater(void* handle) noexcept
{
    if (handle == nullptr) {
        return;
    }
    CloserQueue* const queue = closerQueue();
    if (queue == nullptr) {
        ::InternetCloseHandle(handle);
        return;
    }
    queue->add(handle);
}

}  // namespace utility
