#pragma once

#include <cstddef>

// The one logging entry point of the program. Lines go to "downloader.log"
// through a background writer; see log_file_writer.h.

namespace common {

// Wide characters of one formatted message, terminator included.
constexpr std::size_t kLogMessageChars = 8192;

// Receives every formatted message: the caller's function-name text, its
// source line and the message.
using LogSink = void (*)(const char* function, int line, const wchar_t* text);

// Installed once on the main thread before other threads start; until then
// (and with null) writeLog does nothing, not even formatting.
void setLogSink(LogSink sink);

// function: the caller's function-name text (a plain name or the compiler's
// full signature, of which the line shows only the qualified name);
// format: a wide printf format with the Microsoft rules ("%s" takes a wide
// string). Never fails towards the caller.
void writeLog(const char* function, int line, const wchar_t* format, ...);

}  // namespace common

// Logs under the calling function's qualified name and source line.
#define WRITE_LOG(...) ::common::writeLog(__PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
