// Before the dispatcher exists (no createInstance in this program), every
// way of handing over a unit refuses and leaves it with the caller.
#include "utility/tasks/task_owner.h"
#include "utility/tasks/timer_handle.h"
#include "utility/tasks/ui_task_dispatcher.h"

#include "tests/utility/support/counting_unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using testsupport::CountingUnit;
using testsupport::countingUnit;
using testsupport::UnitCounts;

TEST(UiTaskDispatcherAbsentTest, HandOversRefuseAndLeaveTheUnitWithTheCaller)
{
    ASSERT_EQ(UiTaskDispatcher::instance(), nullptr);
    UnitCounts counts;
    RunablePtr unit = countingUnit(counts);
    TaskOwner owner;
    TimerHandle timer;

    // A refused call must leave the pointer as it was, which is why the same unit can go on to the
    // next function. The null checks in between matter: a null unit is refused as well, so a lost
    // one would let the later expectations pass for the wrong reason.
    EXPECT_FALSE(owner.post(std::move(unit)));
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(postToUiThread(std::move(unit)));
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(timer.start(10, std::move(unit)));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(timer.id(), 0u);
    // Neither call has anything to act on, and neither may touch the unit, which is still held
    // here.
    owner.cancelAll();
    timer.stop();
    EXPECT_EQ(counts.destroyed, 0);
    EXPECT_EQ(counts.runs, 0);
}

TEST(UiTaskDispatcherAbsentTest, PostFunctionFreesItsCopyWhenRefused)
{
    ASSERT_EQ(UiTaskDispatcher::instance(), nullptr);
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    EXPECT_FALSE(postFunctionToUiThread([captured] { ++*captured; }));
    // With the local reference gone, only a copy left behind by the refused call could keep the
    // integer alive.
    captured.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
