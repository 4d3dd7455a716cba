#pragma once

#include <windows.h>

#include <string>

namespace utility::usystem {

// "%4d-%02d-%02d_%02d_%02d_%02d": year (padded to four places with blanks),
// month, day, hour, minute, second; safe in file names.
std::wstring formatTimeStamp(const SYSTEMTIME& time);

// formatTimeStamp of the local time now.
std::wstring getTimeStamp();

}  // namespace utility::usystem
