#pragma once

#include "utility/tasks/critical_section.h"
#include "utility/tasks/runable.h"
#include "utility/scoped_resource.h"

#include <windows.h>

#include <map>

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

    // Queues the unit under the key. On false (null unit, full message queue)
    // the unit stays with the caller.
    bool post(const void* ownerKey, Runable* unit);
    // Units queued under the key before this call are released without
    // running; units posted afterwards run as usual.
    void cancel(const void* ownerKey);

    // Runs the unit at every tick until killTimer. Returns the timer id
    // (1, 2, 3 ..., never reused), or 0 when refused (the caller keeps the
    // unit).
    UINT_PTR setTimer(UINT periodMs, Runable* unit);
    // Releases the timer's unit; while the unit is running, once it returns.
    void killTimer(UINT_PTR timerId);

private:
    struct QueuedUnit {
        const void* ownerKey;
        bool cancelled;
    };
    struct Timer {
        Runable* unit;
        bool running;
        bool killed;
    };

    UiTaskDispatcher() = default;
    ~UiTaskDispatcher();
    bool createWindow();

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void runPosted(const void* ownerKey, Runable* unit);
    void onTimer(UINT_PTR timerId);

    CriticalSection lock_;
    utility::ScopedWindow window_;
    std::map<UINT_PTR, Timer> timers_;
    UINT timerCounter_ = 0;
    // Every unit posted and not yet dispatched, by its own address. Keeping
    // the units themselves (rather than a count per owner) makes a cancel hit
    // exactly the units queued before it, whatever order other threads post
    // in, and lets a foreign message 8888 be told from ours.
    std::map<Runable*, QueuedUnit> queued_;
};
