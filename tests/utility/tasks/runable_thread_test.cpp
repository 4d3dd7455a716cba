#include "utility/tasks/runable_thread.h"

#include "tests/utility/support/counting_unit.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using testsupport::CountingUnit;
using testsupport::UnitCounts;

constexpr DWORD kGenerousMs = 20000;

bool threadEnds(const RunableThread& thread)
{
    return ::WaitForSingleObject(thread.getHandle(), kGenerousMs) == WAIT_OBJECT_0;
}

// A well-behaved unit: works until its thread's stop flag is set.
Runable* unitPollingStop(UnitCounts& counts, const RunableThread& thread,
                         std::atomic<bool>& finished)
{
    return new CountingUnit(counts, [&thread, &finished] {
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
    thread.stop(0);
    EXPECT_FALSE(thread.isStopRequested());
    EXPECT_EQ(thread.getHandle(), nullptr);
}

TEST(RunableThreadTest, ServesAsACancelFlagWithoutAThread)
{
    RunableThread cancel;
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
    ASSERT_TRUE(thread.start(new CountingUnit(counts)));
    ASSERT_NE(thread.getHandle(), nullptr);
    ASSERT_TRUE(threadEnds(thread));

    EXPECT_EQ(counts.runs, 1);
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
    ASSERT_TRUE(thread.start(new CountingUnit(counts)));
    ASSERT_TRUE(threadEnds(thread));

    RunablePtr refused(new CountingUnit(counts));
    EXPECT_FALSE(thread.start(refused.get()));
    EXPECT_EQ(counts.destroyed, 0);

    thread.stop(1000);
    ASSERT_TRUE(thread.start(refused.release()));
    ASSERT_TRUE(threadEnds(thread));
    thread.stop(1000);
    EXPECT_EQ(counts.runs, 2);
    EXPECT_EQ(counts.destroyed, 2);
}

TEST(RunableThreadTest, NullUnitIsRefused)
{
    RunableThread thread;
    EXPECT_FALSE(thread.start(nullptr));
    EXPECT_EQ(thread.getHandle(), nullptr);
}

TEST(RunableThreadTest, UnitPollingTheFlagEndsOnRequest)
{
    UnitCounts counts;
    std::atomic<bool> finished{false};
    RunableThread thread;
    ASSERT_TRUE(thread.start(unitPollingStop(counts, thread, finished)));
    ::Sleep(20);
    EXPECT_FALSE(finished);
    thread.requestStop();
    thread.stop(INFINITE);

    EXPECT_TRUE(finished);
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_FALSE(thread.isStopRequested());
}

TEST(RunableThreadTest, UnitIgnoringTheFlagIsTerminatedAfterTheTimeOut)
{
    constexpr DWORD kTimeoutMs = 300;
    UnitCounts counts;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    RunableThread thread;
    ASSERT_TRUE(thread.start(new CountingUnit(counts, [&] {
        entered = true;
        for (;;) {
            ::Sleep(10);
        }
        finished = true;
    })));
    while (!entered) {
        ::Sleep(1);
    }
    thread.requestStop();
    const ULONGLONG begun = ::GetTickCount64();
    thread.stop(kTimeoutMs);
    const ULONGLONG elapsed = ::GetTickCount64() - begun;

    EXPECT_FALSE(finished);
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_EQ(thread.getHandle(), nullptr);
    EXPECT_FALSE(thread.isStopRequested());
    EXPECT_GE(elapsed, kTimeoutMs / 2);
    EXPECT_LT(elapsed, kGenerousMs);
}

TEST(RunableThreadTest, DestructionStopsARunningThreadAndReleasesTheUnit)
{
    UnitCounts counts;
    std::atomic<bool> finished{false};
    {
        RunableThread thread;
        ASSERT_TRUE(thread.start(unitPollingStop(counts, thread, finished)));
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(counts.destroyed, 1);
}

}  // namespace
