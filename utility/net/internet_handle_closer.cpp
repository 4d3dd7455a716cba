#include "utility/net/internet_handle_closer.h"

#include "utility/scoped_resource.h"
#include "utility/tasks/critical_section.h"

#include <windows.h>
#include <wininet.h>

#include <deque>
#include <new>

namespace utility {

namespace {

// The handles waiting for a closer, and how many closers are free to take
// one (started or between two closes).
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
            if (queued && freeClosers_ == 0) {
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

    // A closer's life: one handle at a time, free while between two.
    void closeUntilEmpty() noexcept
    {
        for (;;) {
            HINTERNET handle = nullptr;
            {
                CriticalSectionLock guard(lock_);
                if (waiting_.empty()) {
                    --freeClosers_;
                    return;
                }
                handle = waiting_.front();
                waiting_.pop_front();
                --freeClosers_;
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
                if (waiting_.empty()) {
                    return;
                }
                handle = waiting_.front();
                waiting_.pop_front();
            }
            ::InternetCloseHandle(handle);
        }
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
