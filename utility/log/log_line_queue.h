#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace common {

// What the writer thread waits for next, from the queue's state.
enum class LogWriterWait {
    ForALine,        // nothing pending: no time-out, a quiet program costs no wake-ups
    ForTheInterval,  // a batch has begun: its interval, the threshold or a stop
    None,            // the threshold is reached or the queue stops: write now
};
LogWriterWait logWriterWait(std::size_t pendingBytes, std::size_t thresholdBytes, bool stopping);

// Finished log lines waiting for the writer thread. Memory stays bounded:
// once more than the threshold is pending, new lines are dropped until the
// writer has emptied the queue.
class LogLineQueue {
public:
    explicit LogLineQueue(std::uint32_t thresholdBytes);

    LogLineQueue(const LogLineQueue&) = delete;
    LogLineQueue& operator=(const LogLineQueue&) = delete;

    // Queues one whole line; false when it was dropped. The first line of a
    // batch wakes the writer, which then collects lines for its interval;
    // reaching the threshold wakes it at once instead.
    bool append(std::string_view line);

    // For the writer thread: sleeps, without a time-out, while nothing is
    // pending, so that a quiet program costs no wake-ups; once a line is
    // there, waits up to `interval` more for the threshold (or a stop), hands
    // the batch to `write` and empties the queue. The lock is held during
    // `write`, so that loggers wait for the batch on disk instead of piling up
    // behind it. False once stop() has been called; the lines pending then
    // were still handed over.
    bool drain(std::chrono::milliseconds interval,
               const std::function<void(const std::string& batch)>& write);

    // Ends the writer's waiting; its next drain is its last.
    void stop();

    std::size_t pendingBytes() const;
    // How often the writer's waits have ended so far, whatever ended them.
    std::uint64_t wakeUps() const;

private:
    const std::size_t threshold_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool stopping_ = false;
    std::uint64_t wakeUps_ = 0;
};

}  // namespace common
