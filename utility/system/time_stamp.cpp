/*
 * Turns a local time into fixed-layout text.
 */
#include "utility/system/time_stamp.h"

#include <cwchar>

namespace utility::usystem {

std::wstring formatTimeStamp(const SYSTEMTIME& time)
{
    // Zero padding turns month 3 into "03", so stamps with four-digit years sort as text in time
    // order.
    wchar_t text[32] = {};
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%4d-%02d-%02d_%02d_%02d_%02d", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

std::wstring getTimeStamp()
{
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    return formatTimeStamp(now);
}

}  // namespace utility::usystem
