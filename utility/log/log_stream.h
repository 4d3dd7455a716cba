#pragma once

#include <cstddef>
#include <string_view>

namespace common {

class LogFileWriter;

// Bytes of one finished line: header, UTF-8 message and "\r\n".
constexpr std::size_t kLogLineBytes = 10240;

// Builds one log line on the logging thread's stack: the header
// "MM-DD\tHH:MM:SS.mmm\tTTTT\tfunction\t(line):" at construction, then the
// message; the destructor hands the finished line to the writer. A write
// that does not fit fails the stream and the line is dropped whole: a line is
// never cut.
class LogStream {
public:
    // For the process-wide writer.
    LogStream(const char* function, int line);
    // For a given writer; a null writer builds the line and drops it.
    LogStream(const char* function, int line, LogFileWriter* writer);
    ~LogStream();

    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    LogStream& operator<<(std::string_view text);
    void fail() { failed_ = true; }
    bool good() const { return !failed_; }
    std::string_view text() const { return std::string_view(buffer_, position_); }

private:
    LogFileWriter* writer_;
    std::size_t position_ = 0;
    bool failed_ = false;
    char buffer_[kLogLineBytes];
};

// Builds the line for (function, line) with the UTF-8 form of `text` and
// hands it to `writer`.
void writeLogLine(LogFileWriter* writer, const char* function, int line, const wchar_t* text);

// The sink that the program installs (setLogSink): lines go to the
// process-wide writer, and are dropped while there is none.
void fileLogSink(const char* function, int line, const wchar_t* text);

}  // namespace common
