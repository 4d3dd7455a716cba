/*
 * Pins down how the queue passes log text from appending threads to a writer that calls drain.
 * Appended lines gather into one batch, which drain hands to a callback. The threshold has two
 * jobs: reaching it ends the writer's wait, and having passed it makes append refuse further
 * lines. Below it a batch goes out when the interval ends, while an empty queue waits for a line
 * or for stop. After a stop, drain hands over what is left and returns false, which ends the
 * writer's loop.
 */
#include "utility/log/log_file_writer.h"
#include "utility/log/log_line_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using common::kLogThresholdBytes;
using common::LogLineQueue;

// Long enough that only a wake-up, never the interval, can end a wait
// within a test.
constexpr std::chrono::milliseconds kNeverDuringATest = std::chrono::minutes(10);

// Filler of an exact size; different fill letters show in which order two appends ended up in a
// batch.
std::string bytes(size_t count, char fill = 'x')
{
    return std::string(count, fill);
}

TEST(LogLineQueueTest, AcceptsWhilePendingIsAtMostTheThreshold)
{
    struct Case {
        const char* name;
        size_t pendingBefore;
        bool accepted;
    };
    const Case cases[] = {
        {"empty", 0, true},
        {"just below", kLogThresholdBytes - 1, true},
        {"exactly the threshold", kLogThresholdBytes, true},
        {"one byte over", kLogThresholdBytes + 1, false},
        {"far over", 2 * kLogThresholdBytes, false},
    };
    for (const Case& c : cases) {
        LogLineQueue queue(kLogThresholdBytes);
        if (c.pendingBefore > 0) {
            // Even twice the threshold goes in as one append, because the queue is still empty
            // when it is checked.
            ASSERT_TRUE(queue.append(bytes(c.pendingBefore))) << c.name;
        }
        // What counts is the amount pending before the append, not the sum with the new line: at
        // exactly the threshold this line still goes in, one byte later it does not.
        EXPECT_EQ(queue.append("next line\r\n"), c.accepted) << c.name;
        // The line has 11 bytes, 9 of text and 2 of line break. A refused line adds nothing, not
        // even a part.
        EXPECT_EQ(queue.pendingBytes(), c.pendingBefore + (c.accepted ? 11 : 0)) << c.name;
    }
}

TEST(LogLineQueueTest, ExceedsTheThresholdByAtMostOneLine)
{
    LogLineQueue queue(kLogThresholdBytes);
    const std::string line = bytes(300);
    // Nobody drains here, so the loop ends as soon as the pending bytes have passed the threshold.
    while (queue.append(line)) {
    }
    EXPECT_GT(queue.pendingBytes(), kLogThresholdBytes);
    // The last accepted line found at most the threshold pending, so the excess cannot be more
    // than its own 300 bytes.
    EXPECT_LE(queue.pendingBytes(), kLogThresholdBytes + line.size());
}

TEST(LogLineQueueTest, ReachingTheThresholdWakesTheWriterAtOnce)
{
    struct Case {
        const char* name;
        size_t firstBytes;
        size_t secondBytes;
    };
    // The first append stops 10 bytes short. Adding 10 then lands exactly on the threshold, and
    // adding 500 ends 490 bytes past it.
    const Case cases[] = {
        {"exactly the threshold", kLogThresholdBytes - 10, 10},
        {"past the threshold", kLogThresholdBytes - 10, 500},
    };
    for (const Case& c : cases) {
        LogLineQueue queue(kLogThresholdBytes);
        std::string written;
        // A single drain on its own thread. With a ten-minute interval, a return within the test
        // means that the threshold woke it.
        auto writer = std::async(std::launch::async, [&] {
            return queue.drain(kNeverDuringATest, [&](const std::string& batch) { written = batch; });
        });
        ASSERT_TRUE(queue.append(bytes(c.firstBytes, 'a')));
        // Below the threshold nothing wakes the writer.
        EXPECT_EQ(writer.wait_for(200ms), std::future_status::timeout) << c.name;
        ASSERT_TRUE(queue.append(bytes(c.secondBytes, 'b')));
        ASSERT_EQ(writer.wait_for(20s), std::future_status::ready) << c.name << ": not woken";
        EXPECT_TRUE(writer.get());
        // The future is ready by now, so the writer thread has finished with this string and it
        // can be read without a lock.
        EXPECT_EQ(written, bytes(c.firstBytes, 'a') + bytes(c.secondBytes, 'b')) << c.name;
        EXPECT_EQ(queue.pendingBytes(), 0u);
    }
}

TEST(LogLineQueueTest, IntervalHandsOverASmallBatchInOrder)
{
    LogLineQueue queue(kLogThresholdBytes);
    ASSERT_TRUE(queue.append("one\r\n"));
    ASSERT_TRUE(queue.append("two\r\n"));
    int calls = 0;
    std::string written;
    // Runs on the test's own thread: drain waits out the 10 ms and then passes both lines in one
    // call.
    EXPECT_TRUE(queue.drain(10ms, [&](const std::string& batch) {
        ++calls;
        written = batch;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(written, "one\r\ntwo\r\n");
    EXPECT_EQ(queue.pendingBytes(), 0u);
}

TEST(LogLineQueueTest, NothingPendingMeansNoWrite)
{
    LogLineQueue queue(kLogThresholdBytes);
    int calls = 0;
    // An empty queue keeps the writer waiting until a line or the stop.
    queue.stop();
    // With the stop already set, drain returns without waiting and makes no callback for an empty
    // batch.
    EXPECT_FALSE(queue.drain(10ms, [&](const std::string&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

TEST(LogLineQueueTest, WriterWaitsWithoutATimeOutOnlyWhileNothingIsPending)
{
    using common::LogWriterWait;
    struct Case {
        const char* name;
        size_t pending;
        bool stopping;
        LogWriterWait wait;
    };
    const Case cases[] = {
        {"empty", 0, false, LogWriterWait::ForALine},
        {"one byte", 1, false, LogWriterWait::ForTheInterval},
        {"just below the threshold", kLogThresholdBytes - 1, false, LogWriterWait::ForTheInterval},
        {"at the threshold", kLogThresholdBytes, false, LogWriterWait::None},
        {"past the threshold", kLogThresholdBytes + 300, false, LogWriterWait::None},
        {"empty and stopping", 0, true, LogWriterWait::None},
        {"lines and stopping", 20, true, LogWriterWait::None},
    };
    // The decision depends on three values alone, so it is tested without threads. Stopping
    // outranks the amount pending: 20 bytes would otherwise wait for the interval.
    for (const Case& c : cases) {
        EXPECT_EQ(common::logWriterWait(c.pending, kLogThresholdBytes, c.stopping), c.wait) << c.name;
    }
}

TEST(LogLineQueueTest, WriterSleepsWhileNothingIsPending)
{
    LogLineQueue queue(kLogThresholdBytes);
    // Guards batches, which the writer's callback fills while the test thread reads it.
    std::mutex mutex;
    std::condition_variable batchWritten;
    std::vector<std::string> batches;
    // A zero interval: a writer that woke on its interval, and not on lines,
    // would spin between the batches below.
    auto writer = std::async(std::launch::async, [&] {
        while (queue.drain(0ms, [&](const std::string& batch) {
            std::lock_guard<std::mutex> lock(mutex);
            batches.push_back(batch);
            batchWritten.notify_all();
        })) {
        }
    });
    constexpr size_t kBatches = 20;
    for (size_t i = 0; i < kBatches; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        ASSERT_TRUE(queue.append(line));
        std::unique_lock<std::mutex> lock(mutex);
        // Waiting for each batch before the next append keeps one line to a batch and lets the
        // queue run empty in between. The predicate also covers a batch written before this wait
        // began.
        ASSERT_TRUE(batchWritten.wait_for(lock, 20s, [&] { return batches.size() == i + 1; })) << i;
        EXPECT_EQ(batches.back(), line);
    }
    queue.stop();
    ASSERT_EQ(writer.wait_for(20s), std::future_status::ready);
    // Per batch one wake-up for its first line and one at the end of its
    // interval, and one for the stop: none while the queue was empty.
    EXPECT_LE(queue.wakeUps(), 2 * kBatches + 1);
    EXPECT_GE(queue.wakeUps(), 1u);
}

TEST(LogLineQueueTest, DrainedQueueAcceptsAgain)
{
    LogLineQueue queue(kLogThresholdBytes);
    ASSERT_TRUE(queue.append(bytes(kLogThresholdBytes + 1)));
    EXPECT_FALSE(queue.append("dropped\r\n"));
    // The pending bytes are past the threshold, so the interval plays no part; handing the batch
    // over is what makes room again.
    queue.drain(10ms, [](const std::string&) {});
    EXPECT_TRUE(queue.append("kept\r\n"));
}

TEST(LogLineQueueTest, StopEndsTheWaitAndHandsOverWhatIsPending)
{
    LogLineQueue queue(kLogThresholdBytes);
    std::string written;
    auto writer = std::async(std::launch::async, [&] {
        bool running = true;
        while (running) {
            // The stop may come before or during a drain, so the loop collects the text over as
            // many rounds as it takes until drain returns false.
            running = queue.drain(kNeverDuringATest, [&](const std::string& batch) { written += batch; });
        }
    });
    ASSERT_TRUE(queue.append("last words\r\n"));
    queue.stop();
    ASSERT_EQ(writer.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(written, "last words\r\n");
}

}  // namespace
