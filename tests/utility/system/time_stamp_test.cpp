#include "utility/system/time_stamp.h"

#include <gtest/gtest.h>

namespace {

SYSTEMTIME timeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = 999;  // never shown
    return time;
}

TEST(TimeStampTest, FormatsDateAndTimeForFileNames)
{
    struct Row {
        SYSTEMTIME time;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {timeOf(2026, 12, 12, 15, 4, 9), L"2026-12-12_15_04_09"},
        {timeOf(2027, 1, 1, 0, 0, 0), L"2027-01-01_00_00_00"},
        {timeOf(1999, 9, 30, 23, 59, 59), L"1999-09-30_23_59_59"},
        // The year is padded with blanks, not zeros.
        {timeOf(987, 6, 5, 4, 3, 2), L" 987-06-05_04_03_02"},
        {timeOf(30827, 12, 31, 23, 59, 59), L"30827-12-31_23_59_59"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, utility::usystem::formatTimeStamp(row.time));
    }
}

TEST(TimeStampTest, NowIsTheLocalTime)
{
    SYSTEMTIME before = {};
    SYSTEMTIME after = {};
    ::GetLocalTime(&before);
    const std::wstring stamp = utility::usystem::getTimeStamp();
    ::GetLocalTime(&after);
    // A second may tick over in between.
    EXPECT_TRUE(stamp == utility::usystem::formatTimeStamp(before) || stamp == utility::usystem::formatTimeStamp(after))
        << stamp;
}

}  // namespace
