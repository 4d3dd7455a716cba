#include "utility/log/log.h"

#include <atomic>
#include <cstdarg>
#include <cwchar>
#include <stdio.h>

namespace common {

namespace {

std::atomic<LogSink> g_logSink{nullptr};

}  // namespace

void setLogSink(LogSink sink)
{
    g_logSink.store(sink, std::memory_order_release);
}

void writeLog(const char* function, int line, const wchar_t* format, ...)
{
    const LogSink sink = g_logSink.load(std::memory_order_acquire);
    if (sink == nullptr || format == nullptr) {
        return;
    }
    wchar_t message[kLogMessageChars] = {};
    va_list arguments;
    va_start(arguments, format);
    // The CRT's own formatter, for its "%s = wide string" rules. A longer
    // message is truncated: the last element is never written and stays the
    // terminator.
    _vsnwprintf(message, kLogMessageChars - 1, format, arguments);
    va_end(arguments);
    sink(function, line, message);
}

}  // namespace common
