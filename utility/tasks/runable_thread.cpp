#include "utility/tasks/runable_thread.h"

#include "utility/log/log.h"

#include <process.h>

#include <utility>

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
    // The last resort, for a unit that ignored its stop request for the
    // whole grace time: logged, so that such a unit is seen and mended.
    WRITE_LOG(L"thread %lu did not stop within %lu ms: terminating it", ::GetThreadId(thread), timeoutMs);
    return ::TerminateThread(thread, static_cast<DWORD>(-1)) &&
           ::WaitForSingleObject(thread, kTerminationWaitMs) == WAIT_OBJECT_0;
}

}  // namespace

RunableThread::RunableThread() : stopEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

RunableThread::~RunableThread()
{
    if (thread_) {
        requestStop();
        stop(kDestructorStopTimeoutMs);
    }
}

bool RunableThread::start(RunablePtr&& unit)
{
    if (thread_ || !unit) {
        return false;
    }
    clearStopRequest();
    thread_.reset(reinterpret_cast<HANDLE>(
        ::_beginthreadex(nullptr, 0, &RunableThread::threadProc, unit.get(), 0, nullptr)));
    if (!thread_) {
        return false;  // the unit stays with the caller
    }
    unit_ = std::move(unit);
    return true;
}

void RunableThread::requestStop()
{
    stopRequested_ = true;
    if (stopEvent_) {
        ::SetEvent(stopEvent_.get());
    }
}

bool RunableThread::isStopRequested() const
{
    return stopRequested_;
}

HANDLE RunableThread::stopEvent() const
{
    return stopEvent_.get();
}

bool RunableThread::sleepUnlessStopped(DWORD timeoutMs) const
{
    if (!stopEvent_) {
        ::Sleep(timeoutMs);
        return isStopRequested();
    }
    return ::WaitForSingleObject(stopEvent_.get(), timeoutMs) == WAIT_OBJECT_0;
}

void RunableThread::clearStopRequest()
{
    stopRequested_ = false;
    if (stopEvent_) {
        ::ResetEvent(stopEvent_.get());
    }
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
    clearStopRequest();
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
