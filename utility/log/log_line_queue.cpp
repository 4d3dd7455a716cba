#include "utility/log/log_line_queue.h"

#include <new>

namespace common {

LogWriterWait logWriterWait(std::size_t pendingBytes, std::size_t thresholdBytes, bool stopping)
{
    if (stopping || pendingBytes >= thresholdBytes) {
        return LogWriterWait::None;
    }
    return pendingBytes == 0 ? LogWriterWait::ForALine : LogWriterWait::ForTheInterval;
}

LogLineQueue::LogLineQueue(std::uint32_t thresholdBytes) : threshold_(thresholdBytes) {}

bool LogLineQueue::append(std::string_view line)
{
    bool wakeWriter = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Strictly more: a queue holding exactly the threshold still takes
        // one line, so it can exceed the threshold by at most one line.
        if (pending_.size() > threshold_) {
            return false;
        }
        const bool wasEmpty = pending_.empty();
        try {
            pending_.append(line);
        } catch (const std::bad_alloc&) {
            return false;
        }
        wakeWriter = (wasEmpty && !line.empty()) || pending_.size() >= threshold_;
    }
    if (wakeWriter) {
        wake_.notify_one();
    }
    return true;
}

bool LogLineQueue::drain(std::chrono::milliseconds interval,
                         const std::function<void(const std::string& batch)>& write)
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (logWriterWait(pending_.size(), threshold_, stopping_) == LogWriterWait::ForALine) {
        wake_.wait(lock);
        ++wakeUps_;
    }
    // The interval counts from the batch's first line, so no line waits
    // longer than that for the file.
    const auto deadline = std::chrono::steady_clock::now() + interval;
    while (logWriterWait(pending_.size(), threshold_, stopping_) == LogWriterWait::ForTheInterval) {
        const std::cv_status ended = wake_.wait_until(lock, deadline);
        ++wakeUps_;
        if (ended == std::cv_status::timeout) {
            break;
        }
    }
    if (!pending_.empty()) {
        write(pending_);
        // Lines are lost rather than kept when the write failed: the queue
        // must not grow without bound behind a broken file.
        pending_.clear();
    }
    return !stopping_;
}

void LogLineQueue::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

std::size_t LogLineQueue::pendingBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

std::uint64_t LogLineQueue::wakeUps() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return wakeUps_;
}

}  // namespace common
