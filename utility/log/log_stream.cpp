/*
 * Formats one log line in a fixed buffer on the caller's stack and passes it to a file writer when
 * the stream is destroyed. writeLogLine adds the message in UTF-8 after the header; once its
 * stream exists, even an early return runs the destructor, so null or empty text still logs a bare
 * header, while a failed stream logs nothing. Failure is sticky: later writes are ignored.
 */
#include "utility/log/log_stream.h"

#include "utility/log/log_file_writer.h"
#include "utility/log/log_function_name.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace common {

namespace {

// Longer qualified names are cut; the line itself stays whole.
constexpr std::size_t kFunctionNameBytes = 512;

}  // namespace

LogStream::LogStream(const char* function, int line) : LogStream(function, line, LogFileWriter::instance()) {}

LogStream::LogStream(const char* function, int line, LogFileWriter* writer) : writer_(writer)
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char name[kFunctionNameBytes];
    extractFunctionName(function, name, sizeof(name));
    const int length = std::snprintf(buffer_, sizeof(buffer_), "%02d-%02d\t%02d:%02d:%02d.%03d\t%04lu\t%s\t(%d):",
                                     now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                     now.wMilliseconds, static_cast<unsigned long>(::GetCurrentThreadId()),
                                     name, line);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof(buffer_)) {
        fail();
        return;
    }
    // The count leaves out snprintf's terminating null, so the next write starts on top of it.
    position_ = static_cast<std::size_t>(length);
}

LogStream::~LogStream()
{
    if (writer_ == nullptr) {
        return;
    }
    *this << "\r\n";
    // Tested after the line end is added, since those two bytes may be what no longer fits.
    if (good()) {
        writer_->append(text());
    }
}

LogStream& LogStream::operator<<(std::string_view text)
{
    if (failed_) {
        return *this;
    }
    // position_ never exceeds the buffer size, so this subtraction cannot wrap, whereas adding the
    // sizes could.
    if (text.size() > sizeof(buffer_) - position_) {
        fail();
        return *this;
    }
    std::memcpy(buffer_ + position_, text.data(), text.size());
    position_ += text.size();
    return *this;
}

void writeLogLine(LogFileWriter* writer, const char* function, int line, const wchar_t* text)
{
    if (writer == nullptr) {
        return;
    }
    LogStream stream(function, line, writer);
    if (text == nullptr) {
        return;
    }
    // A message of kLogLineBytes characters or more cannot fit in any case.
    const std::size_t length = ::wcsnlen(text, kLogLineBytes);
    if (length == 0) {
        return;
    }
    // No terminator was found within the limit; as each UTF-16 unit needs at least one UTF-8 byte,
    // header and text together would overflow.
    if (length == kLogLineBytes) {
        stream.fail();
        return;
    }
    char utf8[kLogLineBytes];
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8,
                                            static_cast<int>(sizeof(utf8)), nullptr, nullptr);
    if (bytes <= 0) {
        // Too long once encoded (or not encodable at all).
        stream.fail();
        return;
    }
    stream << std::string_view(utf8, static_cast<std::size_t>(bytes));
}

void fileLogSink(const char* function, int line, const wchar_t* text)
{
    writeLogLine(LogFileWriter::instance(), function, line, text);
}

}  // namespace common
