#pragma once

#include <windows.h>

#include <string>

namespace controls_testing {

// The date as the date control shows it: year-month-day, "2026-03-07".
std::wstring DateText(const SYSTEMTIME& time);

}  // namespace controls_testing
