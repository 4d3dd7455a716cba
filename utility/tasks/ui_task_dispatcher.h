#pragma once

#include "utility/tasks/critical_section.h"
#include "utility/tasks/runable.h"
#include "utility/scoped_resource.h"

#include <windows.h>

#include <map>
#include <vector>

// Runs units of work on the UI thread: the thread that created it, which owns
// every window and runs the message loop. Units are posted under an owner key
// (the address of the posting component's TaskOwner) so that a component that
// goes away can drop what it still has queued. Repeating jobs run on timers.
//
// One object for the process, created on the UI thread before any other
// thread starts and never destroyed. Every operation may be called from any
// thread; units always run on the UI thread, never with the lock held, so a
// unit may post, cancel, set or kill timers itself.
class UiTaskDispatcher {
public:
    // The dispatcher's own message: owner key in wParam, Runable* in lParam.
    static constexpr UINT kRunPostedMessage = 8888;

    // Creates the dispatcher and its window on the calling thread unless one
    // exists. False when the window cannot be made (no dispatcher then).
    static bool createInstance();
    // Null before createInstance.
    static UiTaskDispatcher* instance();

    // Queues the unit under the key and takes it. On false (null unit, full
    // message queue) the unit stays with the caller.
    [[nodiscard]] bool post(const void* ownerKey, RunablePtr&& unit);
    // Units queued under the key before this call are released without
    // running; units posted afterwards run as usual. Called on the UI thread
    // it returns at once, even from inside a unit of that key. Called on any
    // other thread it also waits until a unit of the key that is running on
    // the UI thread has returned, so that the caller may then free what the
    // unit uses: such a unit must not itself wait for the cancelling thread.
    void cancel(const void* ownerKey);

    // Runs the unit at every tick until killTimer and takes it. Returns the
    // timer id (1, 2, 3 ..., never reused), or 0 when refused (the unit stays
    // with the caller).
    [[nodiscard]] UINT_PTR setTimer(UINT periodMs, RunablePtr&& unit);
    // Releases the timer's unit; while the unit is running, once it returns.
    void killTimer(UINT_PTR timerId);

private:
    struct QueuedUnit {
        const void* ownerKey;
        bool cancelled;
        RunablePtr unit;
    };
    struct Timer {
        RunablePtr unit;
        bool running;
        bool killed;
    };

    UiTaskDispatcher() = default;
    ~UiTaskDispatcher() = default;
    bool createWindow();
    bool isRunningUnitOf(const void* ownerKey) const;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void runPosted(const void* ownerKey, Runable* unit);
    void onTimer(UINT_PTR timerId);

    CriticalSection lock_;
    utility::ScopedWindow window_;
    DWORD uiThreadId_ = 0;
    std::map<UINT_PTR, Timer> timers_;
    UINT timerCounter_ = 0;
    // Every unit posted and not yet dispatched, by its own address. Keeping
    // the units themselves (rather than a count per owner) makes a cancel hit
    // exactly the units queued before it, whatever order other threads post
    // in, and lets a foreign message 8888 be told from ours.
    std::map<Runable*, QueuedUnit> queued_;
    // Owner keys of the posted units running now on the UI thread, innermost
    // last (a unit may run a nested message loop that runs further units).
    std::vector<const void*> running_;
    // Woken whenever a posted unit returns.
    ConditionVariable unitReturned_;
};
