/*
 * Checks the start-up timing helpers: the distance between two FILETIME values in milliseconds,
 * and the log line that says how long after the process start a step was reached. The logged time
 * is bracketed by a reading before and one after the call, so the test needs no fixed duration.
 */
#include "utility/log/startup_steps.h"

#include <gtest/gtest.h>

#include <string>

#include "utility/log/log.h"

namespace {

// Splits a 64-bit tick count into the two halves of a FILETIME: 0x100000000 becomes high 1, low 0.
FILETIME fileTime(unsigned long long ticks)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

TEST(StartupSteps, MillisecondsBetweenFileTimes)
{
    // A tick is 100 ns, so 10000 make a millisecond and the remainder is dropped. In the row
    // across the low word the distance is 20000 ticks, hence 2.
    const struct {
        unsigned long long from;
        unsigned long long to;
        long long expected;
    } cases[] = {
        {0, 0, 0},
        {0, 9999, 0},                             // under a millisecond
        {0, 10000, 1},
        {5, 25000005, 2500},
        {0x00000000FFFFFFFFull, 0x0000000100000000ull + 19999, 2},  // across the low word
        {0x01DB000000000000ull, 0x01DB000000000000ull + 36000000000ull, 3600000},
        {50000, 20000, -3},                       // a clock set back
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, common::millisecondsBetween(fileTime(c.from), fileTime(c.to)))
            << c.from << " -> " << c.to;
    }
}

std::wstring g_lastLine;
void keepLine(const char*, int, const wchar_t* text) { g_lastLine = text; }

TEST(StartupSteps, AStepLineNamesTheStepAndItsTimeSinceTheProcessStart)
{
    const long long before = common::millisecondsSinceProcessStart();
    ASSERT_GE(before, 0) << "this process's creation time is known";
    common::setLogSink(keepLine);
    common::logStartupStep(L"window created");
    common::setLogSink(nullptr);
    const long long after = common::millisecondsSinceProcessStart();

    const std::wstring prefix = L"startup step window created: ";
    const std::wstring suffix = L" ms after the process start";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(0u, g_lastLine.rfind(prefix, 0)) << g_lastLine.c_str();
    // Leaves at least one character between prefix and suffix, which the substr calls and the
    // number parsing below rely on.
    ASSERT_GT(g_lastLine.size(), prefix.size() + suffix.size());
    ASSERT_EQ(suffix, g_lastLine.substr(g_lastLine.size() - suffix.size()));
    const long long logged =
        std::stoll(g_lastLine.substr(prefix.size(), g_lastLine.size() - prefix.size() - suffix.size()));
    EXPECT_GE(logged, before);
    EXPECT_LE(logged, after);
}

}  // namespace
