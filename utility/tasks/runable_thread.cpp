#include "utility/tasks/runable_thread.h"

#include <process.h>

namespace {

constexpr DWORD kDestructorStopTimeoutMs = 1000;
// TerminateThread only starts the end of the thread; the unit may be
// released once the thread is really gone.
constexpr DWORD kTerminationWaitMs = 5000;

// True once the thread is known to be gone, forcibly after the time-out.
bool endThread(HANDLE thread, DWORD timeoutMs)
{
    const DWORD waited = ::WaitForSingleObject(thread, timeoutMs);
    if (waited == WAIT_OBJECT_0) {
        return true;
    }
    if (waited != WAIT_TIMEOUT) {
        return false;
    }
    return ::TerminateThread(thread, static_cast<DWORD>(-1)) &&
           ::WaitForSingleObject(thread, kTerminationWaitMs) == WAIT_OBJECT_0;
}

}  // namespace

RunableThread::~RunableThread()
{
    if (thread_) {
        requestStop();
        stop(kDestructorStopTimeoutMs);
    }
}

bool RunableThread::start(Runable* unit)
{
    if (thread_ || unit == nullptr) {
        return false;
    }
    stopRequested_ = false;
    unit_.reset(unit);
    thread_.reset(reinterpret_cast<HANDLE>(
        ::_beginthreadex(nullptr, 0, &RunableThread::threadProc, unit, 0, nullptr)));
    if (!thread_) {
        unit_.release();  // no thread: the unit goes back to the caller, who sees false
        return false;
    }
    return true;
}

void RunableThread::requestStop()
{
    stopRequested_ = true;
}

bool RunableThread::isStopRequested() const
{
    return stopRequested_;
}

void RunableThread::stop(DWORD timeoutMs)
{
    if (thread_) {
        const bool gone = endThread(thread_.get(), timeoutMs);
        thread_.reset();
        if (!gone) {
            // The unit may still be running: leaking it is the only safe end.
            unit_.release();
        }
    }
    unit_.reset();
    stopRequested_ = false;
}

HANDLE RunableThread::getHandle() const
{
    return thread_.get();
}

unsigned __stdcall RunableThread::threadProc(void* unit)
{
    // Receives the unit rather than the object, so the thread never touches
    // the object that owns it.
    static_cast<Runable*>(unit)->run();
    return 0;
}
