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

// Finished log lines waiting for the writer thread. Memory stays bounded:
// once more than the threshold is pending, new lines are dropped until the
// writer has emptied the queue.
class LogLineQueue {
public:
    explicit LogLineQueue(std::uint32_t thresholdBytes);

    LogLineQueue(const LogLineQueue&) = delete;
    LogLineQueue& operator=(const LogLineQueue&) = delete;

    // Queues one whole line; false when it was dropped. Reaching the
    // threshold wakes the writer at once instead of at its next interval.
    bool append(std::string_view line);

    // For the writer thread: waits up to `interval` for the threshold (or a
    // stop), hands a non-empty batch to `write` and empties the queue. The
    // lock is held during `write`, so that loggers wait for the batch on disk
    // instead of piling up behind it. False once stop() has been called; the
    // lines pending then were still handed over.
    bool drain(std::chrono::milliseconds interval,
               const std::function<void(const std::string& batch)>& write);

    // Ends the writer's waiting; its next drain is its last.
    void stop();

    std::size_t pendingBytes() const;

private:
    const std::size_t threshold_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool stopping_ = false;
};

}  // namespace common
