#pragma once

// The one logging entry point of the program. Lines go to "downloader.log"
// through a background writer; see log_file_writer.h.

namespace common {

// function: the caller's function-name text (a plain name or the compiler's
// full signature, of which the line shows only the qualified name);
// format: a wide printf format with the Microsoft rules ("%s" takes a wide
// string). Never fails towards the caller.
void writeLog(const char* function, int line, const wchar_t* format, ...);

}  // namespace common

// Logs under the calling function's qualified name and source line.
#define WRITE_LOG(...) ::common::writeLog(__PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
