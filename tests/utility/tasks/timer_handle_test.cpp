/*
 * Checks periodic units that are started from any thread but run on the UI thread, and the handle
 * that owns such a timer. Ticks are delivered only while the test pumps messages, so a test
 * decides when a unit may run. Stopping, restarting or destroying the handle ends the timer and
 * releases its unit exactly once. The last test stops a timer during its own tick, where the
 * release has to wait until the unit returns.
 */
#include "utility/tasks/timer_handle.h"

#include "tests/utility/support/counting_unit.h"
#include "tests/utility/support/dispatcher_fixture.h"
#include "tests/utility/support/message_pump.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>
#include <utility>

namespace {

using testsupport::CountingUnit;
using testsupport::countingUnit;
using testsupport::pumpMessagesFor;
using testsupport::pumpMessagesUntil;
using testsupport::UnitCounts;

// Short enough for several ticks within a test; the waiting times below are multiples of it, so
// that a wrongly surviving timer would have time to show itself.
constexpr UINT kPeriodMs = 10;

class TimerHandleTest : public testsupport::DispatcherTest {};

struct RefusedStart {
    const char* name;
    UINT periodMs;
    bool withUnit;
};

TEST_F(TimerHandleTest, StartRefusesAndLeavesTheUnitWithTheCaller)
{
    // Either fault alone is enough for a refusal, and so are both together.
    const RefusedStart cases[] = {
        {"period 0", 0, true},
        {"null unit", kPeriodMs, false},
        {"period 0 and null unit", 0, false},
    };
    for (const RefusedStart& row : cases) {
        SCOPED_TRACE(row.name);
        UnitCounts counts;
        RunablePtr unit = row.withUnit ? countingUnit(counts) : nullptr;
        TimerHandle handle;
        EXPECT_FALSE(handle.start(row.periodMs, std::move(unit)));
        // A refused start must not have taken the unit out of the pointer: it is still set in the
        // first row and null in the other two.
        EXPECT_EQ(unit != nullptr, row.withUnit);  // still the caller's
        EXPECT_EQ(handle.id(), 0u);
        // Three periods, or 30 ms, of pumping would bring out a tick if a timer had been created
        // in spite of the refusal.
        pumpMessagesFor(3 * kPeriodMs);
        EXPECT_EQ(counts.runs, 0);
        EXPECT_EQ(counts.destroyed, 0);
    }
}

TEST_F(TimerHandleTest, UnitRunsOnUiThreadAtEveryTickUntilStopReleasesItOnce)
{
    UnitCounts counts;
    TimerHandle handle;
    ASSERT_TRUE(handle.start(kPeriodMs, countingUnit(counts)));
    EXPECT_NE(handle.id(), 0u);

    // Compares with "at least" because more than one tick may be handled before the condition is
    // looked at again.
    ASSERT_TRUE(pumpMessagesUntil([&] { return counts.runs >= 3; }));
    EXPECT_EQ(counts.destroyed, 0);
    EXPECT_EQ(counts.lastRunThread, uiThread);
    handle.stop();
    EXPECT_EQ(handle.id(), 0u);
    EXPECT_EQ(counts.destroyed, 1);

    // The exact number of ticks is not known, so it is noted after the stop and must not grow
    // during five more periods.
    const int runsAtStop = counts.runs;
    pumpMessagesFor(5 * kPeriodMs);
    EXPECT_EQ(counts.runs, runsAtStop);
    // Stopping a second time finds no timer, so the unit is not released again.
    handle.stop();
    EXPECT_EQ(counts.destroyed, 1);
}

TEST_F(TimerHandleTest, StopOnEmptyHandleDoesNothing)
{
    TimerHandle handle;
    handle.stop();
    EXPECT_EQ(handle.id(), 0u);
}

TEST_F(TimerHandleTest, TimerIdsCountUpFromOne)
{
    UnitCounts counts;
    const UINT_PTR first = dispatcher->setTimer(1000, countingUnit(counts));
    const UINT_PTR second = dispatcher->setTimer(1000, countingUnit(counts));
    const UINT_PTR third = dispatcher->setTimer(1000, countingUnit(counts));
    // The first id is only bounded from below, since ids may have been used before; what counts is
    // that the next two follow without a gap.
    EXPECT_GE(first, 1u);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    for (UINT_PTR id : {first, second, third}) {
        dispatcher->killTimer(id);
    }
    EXPECT_EQ(counts.destroyed, 3);
}

TEST_F(TimerHandleTest, KillOfUnknownOrKilledIdIsIgnored)
{
    UnitCounts counts;
    const UINT_PTR id = dispatcher->setTimer(1000, countingUnit(counts));
    // An id well beyond the one just given out, so it cannot belong to this test's timer.
    dispatcher->killTimer(id + 1000);
    EXPECT_EQ(counts.destroyed, 0);
    dispatcher->killTimer(id);
    dispatcher->killTimer(id);
    EXPECT_EQ(counts.destroyed, 1);
}

TEST_F(TimerHandleTest, RestartStopsTheTimerHeldBefore)
{
    UnitCounts replaced;
    UnitCounts current;
    TimerHandle handle;
    ASSERT_TRUE(handle.start(kPeriodMs, countingUnit(replaced)));
    // Noted before the restart, so that the check can tell a new timer from the old one kept
    // running.
    const UINT_PTR firstId = handle.id();
    ASSERT_TRUE(handle.start(kPeriodMs, countingUnit(current)));
    EXPECT_NE(handle.id(), firstId);
    EXPECT_EQ(replaced.destroyed, 1);

    ASSERT_TRUE(pumpMessagesUntil([&] { return current.runs >= 2; }));
    // No messages were pumped between the two starts, so the first unit had no chance to run; a
    // run now would come from a timer that should be gone.
    EXPECT_EQ(replaced.runs, 0);
    handle.stop();
    EXPECT_EQ(current.destroyed, 1);
}

TEST_F(TimerHandleTest, DestroyingTheHandleStopsTheTimer)
{
    UnitCounts counts;
    {
        TimerHandle handle;
        ASSERT_TRUE(handle.start(kPeriodMs, countingUnit(counts)));
    }
    EXPECT_EQ(counts.destroyed, 1);
    pumpMessagesFor(5 * kPeriodMs);
    // Stays at zero because nothing was pumped while the handle lived; the pumping afterwards must
    // not bring a late tick.
    EXPECT_EQ(counts.runs, 0);
}

TEST_F(TimerHandleTest, TimerStartedAndStoppedFromWorkerRunsOnUiThread)
{
    UnitCounts counts;
    TimerHandle handle;
    bool started = false;
    // The join blocks this thread without pumping, so start() has to finish on the worker without
    // help from the message loop.
    std::thread([&] { started = handle.start(kPeriodMs, countingUnit(counts)); }).join();
    ASSERT_TRUE(started);

    ASSERT_TRUE(pumpMessagesUntil([&] { return counts.runs >= 2; }));
    EXPECT_EQ(counts.lastRunThread, uiThread);
    std::thread([&] { handle.stop(); }).join();
    EXPECT_EQ(counts.destroyed, 1);
}

// Who stops a timer while its unit is in the middle of a tick.
enum class Stopper { WorkerThread, TheUnitItself };

// One row for each way of stopping; the name labels the row in test names and messages.
struct StopDuringTick {
    const char* name;
    Stopper stopper;
};

// GoogleTest finds this overload and prints the row's name instead of its raw bytes.
void PrintTo(const StopDuringTick& row, std::ostream* out)
{
    *out << row.name;
}

class TimerStopDuringTickTest : public testsupport::DispatcherTest,
                                public ::testing::WithParamInterface<StopDuringTick> {};

TEST_P(TimerStopDuringTickTest, RunningUnitIsReleasedOnlyWhenTheTickReturns)
{
    UnitCounts counts;
    TimerHandle handle;
    utility::ScopedHandle stopped(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(stopped);
    std::thread worker;
    // Starts at -1, a count that cannot occur, so a tick that never got as far as the stop does
    // not look like a correct result of 0.
    std::atomic<int> destroyedAfterStop{-1};

    auto tick = [&] {
        // Acts in the first tick only; a later one returns at once and is caught by the run count
        // at the end.
        if (counts.runs != 1) {
            return;
        }
        if (GetParam().stopper == Stopper::TheUnitItself) {
            handle.stop();
        } else {
            worker = std::thread([&] {
                handle.stop();
                ::SetEvent(stopped.get());
            });
            // The UI thread waits here inside the tick, so the worker's stop() must return without
            // waiting for that tick to end; otherwise both would be stuck until the ten seconds
            // are over.
            EXPECT_EQ(::WaitForSingleObject(stopped.get(), 10000), WAIT_OBJECT_0);
        }
        // Read after stop() has returned but while the unit is still running: it must be 0,
        // because releasing the unit now would destroy the code and captures in use.
        destroyedAfterStop = counts.destroyed.load();
    };
    ASSERT_TRUE(handle.start(kPeriodMs, countingUnit(counts, tick)));

    ASSERT_TRUE(pumpMessagesUntil([&] { return counts.destroyed == 1; }));
    // A worker exists only in the row where another thread stops the timer. It must be joined
    // before its std::thread is destroyed, which would otherwise end the program.
    if (worker.joinable()) {
        worker.join();
    }
    EXPECT_EQ(destroyedAfterStop, 0);
    pumpMessagesFor(5 * kPeriodMs);
    EXPECT_EQ(counts.runs, 1);
    EXPECT_EQ(counts.destroyed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stoppers, TimerStopDuringTickTest,
    ::testing::Values(StopDuringTick{"WorkerThread", Stopper::WorkerThread},
                      StopDuringTick{"TheUnitItself", Stopper::TheUnitItself}),
    [](const ::testing::TestParamInfo<StopDuringTick>& info) { return info.param.name; });

}  // namespace
