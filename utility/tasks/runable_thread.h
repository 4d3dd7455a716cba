#pragma once

#include "utility/tasks/runable.h"
#include "utility/scoped_resource.h"

#include <windows.h>

#include <atomic>

// Runs one unit on a thread of its own, with a cooperative stop flag that the
// unit polls and a bounded stop that ends the thread forcibly when it does
// not return in time. Without a thread it serves as a plain cancel flag:
// requestStop() to cancel, stop() to clear the flag for the next run.
//
// start, stop and requestStop belong to the owner's thread and are never
// called concurrently on one object, nor by the thread itself.
class RunableThread {
public:
    RunableThread();
    // A thread still held gets the usual stop (flag, 1000 ms, then forcible
    // end), so it never runs on with a freed unit or object.
    ~RunableThread();
    RunableThread(const RunableThread&) = delete;
    RunableThread& operator=(const RunableThread&) = delete;

    // Takes the unit and runs it on a new thread. Refused (false, the unit
    // stays with the caller) for a null unit, when the thread cannot be made,
    // and while a thread is held, even one that has ended: a restart always
    // needs stop() first.
    [[nodiscard]] bool start(RunablePtr&& unit);
    void requestStop();
    bool isStopRequested() const;
    // Signalled from requestStop until stop(). A unit's long waits include
    // it, so that a stop request ends them at once and the thread returns by
    // itself. Null when the event could not be made (waits then run their
    // full time).
    HANDLE stopEvent() const;
    // Sleeps up to timeoutMs, less when a stop is requested; true when it
    // was (the unit should then return).
    bool sleepUnlessStopped(DWORD timeoutMs) const;
    // Waits up to timeoutMs (INFINITE to wait without limit), then terminates
    // the thread, the last resort for a unit that ignores its stop request;
    // releases the unit once the thread is gone and clears the stop request.
    void stop(DWORD timeoutMs);
    // For waiting on several threads at once; null when no thread is held.
    HANDLE getHandle() const;

private:
    static unsigned __stdcall threadProc(void* unit);
    void clearStopRequest();

    RunablePtr unit_;
    utility::ScopedHandle thread_;
    // Written by the owner, polled by the unit on its own thread.
    std::atomic<bool> stopRequested_{false};
    // Manual-reset, set together with the flag.
    utility::ScopedHandle stopEvent_;
};
