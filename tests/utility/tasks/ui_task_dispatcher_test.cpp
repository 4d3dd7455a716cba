/*
 * Checks how units handed to the UI thread are run, skipped and released, using a real message
 * queue. Tests queue units from their own thread or from workers, then call pumpMessagesUntil to
 * dispatch them, so a cancel can be placed exactly between posting and running. The destroyed
 * count mostly serves as the sign of completion, because it rises for units that ran and for units
 * that were dropped; the run count then tells the two apart. Counters and logs are locals the
 * units refer to, so they have to live until those units are done.
 */
#include "utility/tasks/ui_task_dispatcher.h"

#include "tests/utility/support/counting_unit.h"
#include "tests/utility/support/dispatcher_fixture.h"
#include "tests/utility/support/message_pump.h"
#include "utility/scoped_resource.h"
#include "utility/tasks/task_owner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using testsupport::CountingUnit;
using testsupport::countingUnit;
using testsupport::pumpMessagesUntil;
using testsupport::UnitCounts;

class UiTaskDispatcherTest : public testsupport::DispatcherTest {};

// Labels of units in the order they ran.
class RunLog {
public:
    // The unit keeps a plain pointer to this log, so the log must outlive every unit made from it.
    RunablePtr unit(int label)
    {
        return makeFunctionRunable([this, label] {
            std::lock_guard<std::mutex> lock(mutex_);
            labels_.push_back(label);
        });
    }
    // Hands out a copy taken under the lock, so a caller can loop over it while further units
    // append.
    std::vector<int> labels()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return labels_;
    }

private:
    std::mutex mutex_;
    std::vector<int> labels_;
};

TEST_F(UiTaskDispatcherTest, CreateInstanceTwiceKeepsTheFirstDispatcher)
{
    // A repeated create reports success but must not swap the instance, or the pointer held by the
    // fixture would no longer match.
    ASSERT_TRUE(UiTaskDispatcher::createInstance());
    EXPECT_EQ(UiTaskDispatcher::instance(), dispatcher);
}

TEST_F(UiTaskDispatcherTest, UnitPostedFromWorkerRunsOnceOnUiThreadThenIsReleased)
{
    UnitCounts counts;
    TaskOwner owner;
    bool posted = false;
    std::thread worker([&] { posted = owner.post(countingUnit(counts)); });
    // The join also makes the plain bool safe to read: the worker's write happens before it
    // returns.
    worker.join();
    ASSERT_TRUE(posted);

    // Waiting for the release rather than the run covers both steps, as a unit is released after
    // it has run.
    ASSERT_TRUE(pumpMessagesUntil([&] { return counts.destroyed == 1; }));
    EXPECT_EQ(counts.runs, 1);
    EXPECT_EQ(counts.lastRunThread, uiThread);
    // A second post queued behind it: by the time that one has run, a second
    // run of the first would have come too.
    UnitCounts marker;
    ASSERT_TRUE(owner.post(countingUnit(marker)));
    ASSERT_TRUE(pumpMessagesUntil([&] { return marker.destroyed == 1; }));
    EXPECT_EQ(counts.runs, 1);
    EXPECT_EQ(counts.destroyed, 1);
}

TEST_F(UiTaskDispatcherTest, UnitsQueuedBeforeCancelAreReleasedWithoutRunning)
{
    UnitCounts counts;
    TaskOwner owner;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(owner.post(countingUnit(counts)));
    }
    // Nothing has been pumped since the posts, so all three units are still waiting when the
    // cancel comes.
    owner.cancelAll();

    ASSERT_TRUE(pumpMessagesUntil([&] { return counts.destroyed == 3; }));
    EXPECT_EQ(counts.runs, 0);
}

TEST_F(UiTaskDispatcherTest, PostsAfterCancelRunWhileEarlierOnesAreSkipped)
{
    UnitCounts before;
    UnitCounts after;
    TaskOwner owner;
    ASSERT_TRUE(owner.post(countingUnit(before)));
    ASSERT_TRUE(owner.post(countingUnit(before)));
    // The cancel splits one owner's posts in two: it applies to what is queued at this moment and
    // must not block the key for later posts.
    owner.cancelAll();
    ASSERT_TRUE(owner.post(countingUnit(after)));
    ASSERT_TRUE(owner.post(countingUnit(after)));

    ASSERT_TRUE(pumpMessagesUntil([&] { return before.destroyed == 2 && after.destroyed == 2; }));
    EXPECT_EQ(before.runs, 0);
    EXPECT_EQ(after.runs, 2);
}

TEST_F(UiTaskDispatcherTest, CancelOfKeyThatNeverPostedLeavesLaterPostsRunning)
{
    UnitCounts counts;
    TaskOwner owner;
    // With nothing queued there is nothing to skip. A cancel that was remembered and charged to
    // later posts would swallow one or both of the units below.
    owner.cancelAll();
    owner.cancelAll();
    ASSERT_TRUE(owner.post(countingUnit(counts)));
    ASSERT_TRUE(owner.post(countingUnit(counts)));

    ASSERT_TRUE(pumpMessagesUntil([&] { return counts.destroyed == 2; }));
    EXPECT_EQ(counts.runs, 2);
}

TEST_F(UiTaskDispatcherTest, CancelTouchesOnlyItsOwnKey)
{
    UnitCounts cancelled;
    UnitCounts kept;
    TaskOwner leaving;
    TaskOwner staying;
    ASSERT_TRUE(leaving.post(countingUnit(cancelled)));
    ASSERT_TRUE(staying.post(countingUnit(kept)));
    leaving.cancelAll();

    ASSERT_TRUE(pumpMessagesUntil([&] { return cancelled.destroyed == 1 && kept.destroyed == 1; }));
    EXPECT_EQ(cancelled.runs, 0);
    EXPECT_EQ(kept.runs, 1);
}

TEST_F(UiTaskDispatcherTest, UnitCancellingItsOwnKeyDropsTheUnitsQueuedBehindIt)
{
    UnitCounts first;
    UnitCounts rest;
    TaskOwner owner;
    // The cancel comes from inside a unit of the same key, on the UI thread. It must not wait for
    // that unit to finish, because the unit cannot finish before the cancel returns.
    ASSERT_TRUE(owner.post(countingUnit(first, [&owner] { owner.cancelAll(); })));
    ASSERT_TRUE(owner.post(countingUnit(rest)));
    ASSERT_TRUE(owner.post(countingUnit(rest)));

    ASSERT_TRUE(pumpMessagesUntil([&] { return first.destroyed == 1 && rest.destroyed == 2; }));
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(rest.runs, 0);
}

TEST_F(UiTaskDispatcherTest, DestroyedOwnerDropsWhatItHadQueued)
{
    UnitCounts counts;
    {
        // The inner scope ends the owner before any message is pumped, so its destructor has to do
        // the cancelling. The counters sit outside because the unit is still counted after the
        // owner is gone.
        TaskOwner owner;
        ASSERT_TRUE(owner.post(countingUnit(counts)));
    }
    ASSERT_TRUE(pumpMessagesUntil([&] { return counts.destroyed == 1; }));
    EXPECT_EQ(counts.runs, 0);
}

TEST_F(UiTaskDispatcherTest, PostsFromTwoThreadsRunInTheOrderTheyWereQueued)
{
    RunLog log;
    TaskOwner owner;
    // Joining each thread before starting the next fixes the posting order at 1, 2, 3 although
    // three different threads post.
    std::thread([&] { EXPECT_TRUE(owner.post(log.unit(1))); }).join();
    std::thread([&] { EXPECT_TRUE(owner.post(log.unit(2))); }).join();
    std::thread([&] { EXPECT_TRUE(owner.post(log.unit(3))); }).join();

    ASSERT_TRUE(pumpMessagesUntil([&] { return log.labels().size() == 3; }));
    EXPECT_EQ(log.labels(), (std::vector<int>{1, 2, 3}));
}

TEST_F(UiTaskDispatcherTest, ConcurrentPostsAllRunAndKeepEachThreadsOrder)
{
    constexpr int kPerThread = 300;
    RunLog log;
    TaskOwner owner;
    // The bases keep the two label ranges apart: one worker posts 0 to 299, the other 100000 to
    // 100299, so a label alone tells who posted it.
    auto poster = [&](int base) {
        for (int i = 0; i < kPerThread; ++i) {
            EXPECT_TRUE(owner.post(log.unit(base + i)));
        }
    };
    std::thread first(poster, 0);
    std::thread second(poster, 100000);
    // The UI thread keeps dispatching while the workers post.
    ASSERT_TRUE(pumpMessagesUntil([&] { return log.labels().size() == 2 * kPerThread; }));
    first.join();
    second.join();

    // Both trackers start one below the first label of their range, so the first comparison
    // expects 0 or 100000. Demanding last + 1 each time catches a gap, a repeat or a swap within
    // one worker's units, while the two workers may interleave freely.
    int lastOfFirst = -1;
    int lastOfSecond = 100000 - 1;
    for (int label : log.labels()) {
        int& last = label < 100000 ? lastOfFirst : lastOfSecond;
        EXPECT_EQ(label, last + 1);
        last = label;
    }
}

TEST_F(UiTaskDispatcherTest, UnitMayPostFurtherUnitsWhileRunning)
{
    UnitCounts inner;
    UnitCounts outer;
    TaskOwner owner;
    ASSERT_TRUE(owner.post(countingUnit(
        outer, [&] { EXPECT_TRUE(owner.post(countingUnit(inner))); })));

    // Waiting for the inner unit is enough, since it is posted only when the outer one runs.
    ASSERT_TRUE(pumpMessagesUntil([&] { return inner.destroyed == 1; }));
    EXPECT_EQ(outer.runs, 1);
    EXPECT_EQ(inner.runs, 1);
}

// Whose unit is running on the UI thread while a worker cancels a key.
struct CancelDuringRun {
    const char* name;
    // When true, the cancel must wait until the unit has finished; when false, it must return
    // while the unit is still running.
    bool runningUnderTheCancelledKey;
};

TEST_F(UiTaskDispatcherTest, CancelFromWorkerWaitsForARunningUnitOfItsKeyOnly)
{
    // Long enough for a cancel that does not wait to return while it runs.
    constexpr ULONGLONG kUnitRunMs = 500;
    const CancelDuringRun rows[] = {{"its own key", true}, {"another key", false}};
    for (const CancelDuringRun& row : rows) {
        SCOPED_TRACE(row.name);
        TaskOwner runningOwner;
        TaskOwner otherOwner;
        // The unit is posted under runningOwner in both rows; only the key that the worker cancels
        // changes.
        TaskOwner& cancelled = row.runningUnderTheCancelledKey ? runningOwner : otherOwner;
        // A manual-reset event, initially unsignalled. The worker waits for it, so the cancel
        // falls inside the unit's run and not before it.
        utility::ScopedHandle started(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(started);
        std::atomic<bool> cancelReturned{false};
        std::atomic<bool> unitSawCancelReturn{false};
        std::atomic<bool> unitDone{false};
        ASSERT_TRUE(runningOwner.post(makeFunctionRunable([&] {
            ::SetEvent(started.get());
            const ULONGLONG until = ::GetTickCount64() + kUnitRunMs;
            // With its own key cancelled, the cancel cannot return yet, so the unit runs its full
            // 500 ms and sees false. With the other key cancelled, the flag is set early, the loop
            // ends and the unit sees true.
            while (!cancelReturned && ::GetTickCount64() < until) {
                ::Sleep(5);
            }
            unitSawCancelReturn = cancelReturned.load();
            unitDone = true;
        })));
        std::atomic<bool> unitDoneWhenCancelReturned{false};
        std::thread worker([&] {
            ::WaitForSingleObject(started.get(), 10000);
            cancelled.cancelAll();
            // This sample has to be taken before cancelReturned is set. The flag lets the unit
            // finish, so in the opposite order unitDone could already be true for the other key.
            unitDoneWhenCancelReturned = unitDone.load();
            cancelReturned = true;
        });
        // The unit runs inside this pump, on the test's own thread, which is why the cancel needs
        // a separate worker.
        ASSERT_TRUE(pumpMessagesUntil([&] { return unitDone.load(); }));
        worker.join();
        EXPECT_EQ(unitDoneWhenCancelReturned, row.runningUnderTheCancelledKey);
        EXPECT_EQ(unitSawCancelReturn, !row.runningUnderTheCancelledKey);
    }
}

TEST_F(UiTaskDispatcherTest, NullUnitIsRefused)
{
    TaskOwner owner;
    EXPECT_FALSE(owner.post(nullptr));
    EXPECT_FALSE(postToUiThread(nullptr));
}

TEST_F(UiTaskDispatcherTest, ForeignMessageIsNeitherRunNorReleased)
{
    HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, L"STATIC", nullptr);
    ASSERT_NE(window, nullptr);
    // The search goes by window class alone, so the thread check makes sure the window found
    // belongs to the UI thread.
    ASSERT_EQ(::GetWindowThreadProcessId(window, nullptr), uiThread);
    UnitCounts counts;
    // Never handed over through a post, and placed on the stack, where nobody else may free it.
    // The message below carries the right number and a live owner's address, so those alone must
    // not get the unit run or released.
    CountingUnit notPosted(counts);
    TaskOwner owner;
    ASSERT_TRUE(::PostMessageW(window, UiTaskDispatcher::kRunPostedMessage,
                               reinterpret_cast<WPARAM>(&owner),
                               reinterpret_cast<LPARAM>(&notPosted)));
    // A genuine post queued behind it marks when the foreign one was handled.
    UnitCounts marker;
    ASSERT_TRUE(owner.post(countingUnit(marker)));

    ASSERT_TRUE(pumpMessagesUntil([&] { return marker.destroyed == 1; }));
    EXPECT_EQ(counts.runs, 0);
    EXPECT_EQ(counts.destroyed, 0);
}

TEST_F(UiTaskDispatcherTest, PostToUiThreadRunsUnderTheProcessOwner)
{
    UnitCounts counts;
    std::thread([&] { EXPECT_TRUE(postToUiThread(countingUnit(counts))); }).join();

    ASSERT_TRUE(pumpMessagesUntil([&] { return counts.destroyed == 1; }));
    EXPECT_EQ(counts.runs, 1);
    EXPECT_EQ(counts.lastRunThread, uiThread);
}

TEST_F(UiTaskDispatcherTest, PostFunctionRunsACopyAndFreesIt)
{
    int runs = 0;
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    std::function<void()> function = [captured, &runs] { ++runs; };
    // From here the function object holds the only strong reference. Clearing it after the post
    // leaves just the posted copy, so the weak pointer expires exactly when that copy is freed.
    captured.reset();
    ASSERT_TRUE(postFunctionToUiThread(function));
    function = nullptr;

    ASSERT_TRUE(pumpMessagesUntil([&] { return watch.expired(); }));
    EXPECT_EQ(runs, 1);
}

TEST_F(UiTaskDispatcherTest, PostFunctionRefusesAnEmptyFunction)
{
    // Neither argument has anything to call. An accepted empty std::function would throw
    // std::bad_function_call once invoked, so the refusal has to come at the post.
    EXPECT_FALSE(postFunctionToUiThread(std::function<void()>()));
    EXPECT_FALSE(postFunctionToUiThread(nullptr));
}

}  // namespace
