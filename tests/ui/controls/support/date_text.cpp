/*
 * Prints year, month and day zero-padded to fixed widths, ignoring the time of day.
 */
#include "support/date_text.h"

#include <cwchar>

namespace controls_testing {

std::wstring DateText(const SYSTEMTIME& time)
{
    wchar_t text[32];
    swprintf(text, 32, L"%04d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
    return text;
}

}  // namespace controls_testing
