#pragma once

#include "utility/log/log_line_queue.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace common {

// Pending bytes at which the writer wakes early and above which lines are
// dropped.
constexpr std::uint32_t kLogThresholdBytes = 10240;
// A file that reaches the cap after a write is cut down to its last
// kLogFileKeepBytes, so a long-lived log never fills the disk.
constexpr std::int64_t kLogFileCapBytes = 52428800;  // 50 MiB
constexpr std::int64_t kLogFileKeepBytes = 2097152;  // 2 MiB
constexpr std::chrono::milliseconds kLogWriteInterval{500};

struct LogFileLimits {
    std::uint32_t thresholdBytes = kLogThresholdBytes;
    std::int64_t capBytes = kLogFileCapBytes;
    std::int64_t keepBytes = kLogFileKeepBytes;
    std::chrono::milliseconds writeInterval = kLogWriteInterval;
};

// Appends finished lines to the log file in batches from a thread of its
// own. The process-wide writer (createInstance) lives until the process
// ends; a writer constructed directly stops in its destructor after a final
// write of what is pending.
//
// The file is shared with everyone (read, write, delete). An old log that
// starts with a UTF-16 byte-order mark is emptied when the writer starts;
// any other file is appended to. Failures of the file are silent: the lines
// are lost, nothing is retried elsewhere.
class LogFileWriter {
public:
    // Creates the process-wide writer for a non-empty path; does nothing when
    // it exists already or the path is empty.
    static void createInstance(const std::wstring& path);
    // Null until createInstance succeeded.
    static LogFileWriter* instance();

    explicit LogFileWriter(const std::wstring& path, const LogFileLimits& limits = LogFileLimits());
    ~LogFileWriter();

    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // One whole line, "\r\n" included; false when it was dropped.
    bool append(std::string_view line);

private:
    void threadProc(std::wstring path);

    const LogFileLimits limits_;
    LogLineQueue queue_;
    std::thread thread_;
};

// The start-up call: the process-wide writer for `path` (see createInstance).
void openLogFile(const std::wstring& path);
void createLogWriter(const std::wstring& path);

}  // namespace common
