/*
 * Checks a thread object that runs one unit at a time and can ask it to stop through a flag and an
 * event. start() takes over the unit, requestStop() only signals, and stop() waits for the thread,
 * releases the unit and clears the signal so that the object can be used again. A unit that does
 * not end within the time given to stop() is terminated and the fact is logged. The flag and the
 * event also work when no thread was started.
 */
#include "utility/tasks/runable_thread.h"

#include "tests/utility/support/counting_unit.h"

#include <gtest/gtest.h>

#include "utility/log/log.h"
#include "utility/scoped_resource.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testsupport::CountingUnit;
using testsupport::countingUnit;
using testsupport::UnitCounts;

// An upper bound that keeps a failing test from hanging; waits that go well end much earlier.
constexpr DWORD kGenerousMs = 20000;

// Waits on the thread handle without calling stop(), so a test can look at the state between the
// end of the thread and its release.
bool threadEnds(const RunableThread& thread)
{
    return ::WaitForSingleObject(thread.getHandle(), kGenerousMs) == WAIT_OBJECT_0;
}

// A well-behaved unit: works until its thread's stop flag is set.
RunablePtr unitPollingStop(UnitCounts& counts, const RunableThread& thread,
                         std::atomic<bool>& finished)
{
    // Both references are captured, so the thread object and the flag must outlive the unit's run.
    return countingUnit(counts, [&thread, &finished] {
        while (!thread.isStopRequested()) {
            ::Sleep(1);
        }
        finished = true;
    });
}

TEST(RunableThreadTest, StopOnNeverStartedObjectOnlyClearsTheFlag)
{
    RunableThread thread;
    EXPECT_FALSE(thread.isStopRequested());
    EXPECT_EQ(thread.getHandle(), nullptr);
    thread.requestStop();
    // A time-out of 0 is harmless here because there is no thread to wait for; what remains is
    // that the earlier request is cleared.
    thread.stop(0);
    EXPECT_FALSE(thread.isStopRequested());
    EXPECT_EQ(thread.getHandle(), nullptr);
}

TEST(RunableThreadTest, ServesAsACancelFlagWithoutAThread)
{
    RunableThread cancel;
    // The second round shows that stop() makes the flag usable again: it must read false at the
    // start although the first round had set it. Asking twice in a row changes nothing.
    for (int transfer = 0; transfer < 2; ++transfer) {
        EXPECT_FALSE(cancel.isStopRequested());
        cancel.requestStop();
        EXPECT_TRUE(cancel.isStopRequested());
        cancel.requestStop();
        EXPECT_TRUE(cancel.isStopRequested());
        cancel.stop(2000);
    }
    EXPECT_FALSE(cancel.isStopRequested());
}

TEST(RunableThreadTest, UnitRunsOnItsOwnThreadAndStopReleasesIt)
{
    UnitCounts counts;
    RunableThread thread;
    ASSERT_TRUE(thread.start(countingUnit(counts)));
    ASSERT_NE(thread.getHandle(), nullptr);
    ASSERT_TRUE(threadEnds(thread));

    EXPECT_EQ(counts.runs, 1);
    // The unit noted the thread it ran on; a different id proves that start() did not run it on
    // the caller's thread.
    EXPECT_NE(counts.lastRunThread, ::GetCurrentThreadId());
    EXPECT_EQ(counts.destroyed, 0);  // an ended thread still holds its unit
    thread.stop(1000);
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_EQ(thread.getHandle(), nullptr);
}

TEST(RunableThreadTest, RestartIsRefusedUntilStop)
{
    UnitCounts counts;
    RunableThread thread;
    ASSERT_TRUE(thread.start(countingUnit(counts)));
    ASSERT_TRUE(threadEnds(thread));

    RunablePtr refused = countingUnit(counts);
    // std::move only offers the unit. A refused start must leave it in the caller's pointer, which
    // is why the same pointer can be used for the second start below.
    EXPECT_FALSE(thread.start(std::move(refused)));
    EXPECT_NE(refused, nullptr);  // still the caller's
    EXPECT_EQ(counts.destroyed, 0);

    thread.stop(1000);
    ASSERT_TRUE(thread.start(std::move(refused)));
    EXPECT_EQ(refused, nullptr);
    ASSERT_TRUE(threadEnds(thread));
    thread.stop(1000);
    // One run and one release for each of the two units; the refused attempt added neither.
    EXPECT_EQ(counts.runs, 2);
    EXPECT_EQ(counts.destroyed, 2);
}

TEST(RunableThreadTest, NullUnitIsRefused)
{
    RunableThread thread;
    EXPECT_FALSE(thread.start(nullptr));
    EXPECT_EQ(thread.getHandle(), nullptr);
}

// The log sink is a plain function without any state of its own, so the captured lines are kept in
// globals. The mutex is there because lines may be written by a thread other than the one reading
// them.
std::mutex g_logMutex;
std::vector<std::wstring> g_logLines;

void keepLogLine(const char*, int, const wchar_t* text)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.emplace_back(text);
}

// Lines written while it lives.
class CapturedLog {
public:
    CapturedLog()
    {
        // The lines are cleared before the sink is set, so that nothing from an earlier test is
        // counted here.
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logLines.clear();
        common::setLogSink(keepLogLine);
    }
    // Takes the sink out again, so that lines logged later are not added to this record.
    ~CapturedLog() { common::setLogSink(nullptr); }
    std::vector<std::wstring> lines() const
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        // Returns a copy made under the lock, so the caller can go through it while logging
        // continues.
        return g_logLines;
    }
};

TEST(RunableThreadTest, UnitPollingTheFlagEndsOnRequest)
{
    const CapturedLog log;
    UnitCounts counts;
    std::atomic<bool> finished{false};
    RunableThread thread;
    ASSERT_TRUE(thread.start(unitPollingStop(counts, thread, finished)));
    ::Sleep(20);
    // After a short while the unit must still be busy; otherwise its later end would say nothing
    // about the request.
    EXPECT_FALSE(finished);
    thread.requestStop();
    // No time limit: a polling unit ends by itself, so forced termination never comes into play
    // and the log stays empty.
    thread.stop(INFINITE);

    EXPECT_TRUE(finished);
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_FALSE(thread.isStopRequested());
    EXPECT_TRUE(log.lines().empty());
}

TEST(RunableThreadTest, UnitIgnoringTheFlagIsTerminatedAfterTheTimeOut)
{
    const CapturedLog log;
    constexpr DWORD kTimeoutMs = 300;
    UnitCounts counts;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    RunableThread thread;
    ASSERT_TRUE(thread.start(countingUnit(counts, [&] {
        entered = true;
        for (;;) {
            ::Sleep(10);
        }
        // Not reached, since the loop has no exit; a true flag would mean that the unit had ended
        // by itself.
        finished = true;
    })));
    // Waits until the unit is really in its loop. Otherwise the stop could hit a thread that had
    // not yet begun its work.
    while (!entered) {
        ::Sleep(1);
    }
    thread.requestStop();
    const ULONGLONG begun = ::GetTickCount64();
    thread.stop(kTimeoutMs);
    const ULONGLONG elapsed = ::GetTickCount64() - begun;

    EXPECT_FALSE(finished);
    // The unit is released even though its thread was cut off, so forced termination does not leak
    // the unit itself.
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_EQ(thread.getHandle(), nullptr);
    EXPECT_FALSE(thread.isStopRequested());
    // The lower bound is half the time-out, 150 of 300 ms, which leaves room for the coarse tick
    // counter but still shows that the unit got time to end.
    EXPECT_GE(elapsed, kTimeoutMs / 2);
    EXPECT_LT(elapsed, kGenerousMs);
    // Every forced end is logged with the grace time it was given.
    const std::vector<std::wstring> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"did not stop within 300 ms: terminating it"), std::wstring::npos) << lines[0];
}

TEST(RunableThreadTest, StopEventIsSetByARequestUntilStop)
{
    RunableThread thread;
    // The event exists from construction on, before any thread is started, so a unit can include
    // it in its own waits.
    ASSERT_NE(thread.stopEvent(), nullptr);
    for (int round = 0; round < 2; ++round) {
        // A time-out of 0 only reads the state. In the second round this shows that stop() has
        // reset the event.
        EXPECT_EQ(::WaitForSingleObject(thread.stopEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
        thread.requestStop();
        EXPECT_EQ(::WaitForSingleObject(thread.stopEvent(), 0), WAIT_OBJECT_0);
        EXPECT_EQ(::WaitForSingleObject(thread.stopEvent(), 0), WAIT_OBJECT_0);  // stays set
        thread.stop(1000);
    }
}

TEST(RunableThreadTest, SleepUnlessStoppedRunsItsTimeOrEndsAtARequest)
{
    RunableThread thread;
    ULONGLONG begun = ::GetTickCount64();
    // False means that the full time passed without a request. The check below allows 150 ms
    // instead of 200 because of the clock's resolution.
    EXPECT_FALSE(thread.sleepUnlessStopped(200));
    EXPECT_GE(::GetTickCount64() - begun, 150u);

    std::thread requester([&thread] {
        ::Sleep(100);
        thread.requestStop();
    });
    begun = ::GetTickCount64();
    // True means that the sleep was cut short; the request comes after about 100 ms, far below the
    // 20 seconds asked for.
    EXPECT_TRUE(thread.sleepUnlessStopped(kGenerousMs));
    EXPECT_LT(::GetTickCount64() - begun, static_cast<ULONGLONG>(kGenerousMs));
    requester.join();
    // A request already made ends the next sleep at once.
    begun = ::GetTickCount64();
    EXPECT_TRUE(thread.sleepUnlessStopped(kGenerousMs));
    EXPECT_LT(::GetTickCount64() - begun, static_cast<ULONGLONG>(kGenerousMs));
}

TEST(RunableThreadTest, UnitInALongWaitEndsByItselfWithinTheStopTimeOut)
{
    UnitCounts counts;
    std::atomic<bool> finished{false};
    std::atomic<bool> entered{false};
    // Nobody sets this event, so before the ten minutes are over only the stop event can end the
    // unit's wait.
    const utility::ScopedHandle never(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(never);
    RunableThread thread;
    ASSERT_TRUE(thread.start(countingUnit(counts, [&] {
        const HANDLE waits[] = {never.get(), thread.stopEvent()};
        entered = true;
        // Ten minutes, as the installer gets.
        ::WaitForMultipleObjects(2, waits, FALSE, 600000);
        finished = true;
    })));
    while (!entered) {
        ::Sleep(1);
    }
    // stop() gives up the thread's handle, so a duplicate is made first; through it the exit code
    // can still be read afterwards.
    HANDLE copy = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), thread.getHandle(), ::GetCurrentProcess(), &copy, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    const utility::ScopedHandle handle(copy);
    thread.requestStop();
    thread.stop(1000);

    EXPECT_TRUE(finished);
    DWORD exitCode = STILL_ACTIVE;
    ASSERT_TRUE(::GetExitCodeThread(handle.get(), &exitCode));
    EXPECT_EQ(exitCode, 0u);  // not terminated (that leaves -1)
    EXPECT_EQ(counts.destroyed, 1);
}

TEST(RunableThreadTest, DestructionStopsARunningThreadAndReleasesTheUnit)
{
    UnitCounts counts;
    std::atomic<bool> finished{false};
    {
        // Declared after the counters and the flag and in an inner block, so its destructor ends
        // the thread while everything the unit refers to still exists.
        RunableThread thread;
        ASSERT_TRUE(thread.start(unitPollingStop(counts, thread, finished)));
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(counts.destroyed, 1);
}

}  // namespace
