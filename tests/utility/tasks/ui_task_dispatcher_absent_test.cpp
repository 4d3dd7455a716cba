// Before the dispatcher exists (no createInstance in this program), every
// way of handing over a unit refuses and leaves it with the caller.
#include "utility/tasks/task_owner.h"
#include "utility/tasks/timer_handle.h"
#include "utility/tasks/ui_task_dispatcher.h"

#include "tests/utility/support/counting_unit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::CountingUnit;
using testsupport::UnitCounts;

TEST(UiTaskDispatcherAbsentTest, HandOversRefuseAndLeaveTheUnitWithTheCaller)
{
    ASSERT_EQ(UiTaskDispatcher::instance(), nullptr);
    UnitCounts counts;
    RunablePtr unit(new CountingUnit(counts));
    TaskOwner owner;
    TimerHandle timer;

    EXPECT_FALSE(owner.post(unit.get()));
    EXPECT_FALSE(postToUiThread(unit.get()));
    EXPECT_FALSE(timer.start(10, unit.get()));
    EXPECT_EQ(timer.id(), 0u);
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
    captured.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
