/*
 * Tests the formatting front of the logger with a recording function in place of the real sink.
 * The sink is a process-wide setting, so the fixture installs it before each test and removes it
 * afterwards. The tests cover calls that must not reach the sink, the wide format rules, the cut
 * of long messages, and what WRITE_LOG passes on about its caller.
 */
#include "utility/log/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds its own copies of the texts, so the checks do not depend on how long the sink's arguments
// stay valid. The call count tells an empty message from no message.
struct Captured {
    int calls = 0;
    std::string function;
    int line = 0;
    std::wstring text;
};
// Global because the sink is a plain function that gets no context argument.
Captured g_captured;

void captureSink(const char* function, int line, const wchar_t* text)
{
    ++g_captured.calls;
    g_captured.function = function;
    g_captured.line = line;
    g_captured.text = text;
}

class WriteLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_captured = Captured();
        common::setLogSink(captureSink);
    }
    // Without this, log calls in later tests of the same process would still end up in g_captured.
    void TearDown() override { common::setLogSink(nullptr); }
};

TEST_F(WriteLogTest, WithoutSinkNothingIsFormatted)
{
    common::setLogSink(nullptr);
    // Formatting this would read through a wild pointer and crash.
    common::writeLog("f", 1, L"%s", reinterpret_cast<const wchar_t*>(1));
    EXPECT_EQ(g_captured.calls, 0);
}

TEST_F(WriteLogTest, NullFormatIsIgnored)
{
    common::writeLog("f", 1, nullptr);
    EXPECT_EQ(g_captured.calls, 0);
}

TEST_F(WriteLogTest, FollowsMicrosoftWideFormatRules)
{
    struct Case {
        const char* name;
        std::wstring expected;
        // Each row makes its own call, since the variable arguments differ in type from row to
        // row; a lambda without captures converts to this pointer.
        void (*log)();
    };
    const Case cases[] = {
        {"%s takes a wide string", L"path C:\\x\\\u00E9",
         [] { common::writeLog("f", 1, L"path %s", L"C:\\x\\\u00E9"); }},
        {"%S takes a narrow string", L"narrow abc", [] { common::writeLog("f", 1, L"narrow %S", "abc"); }},
        {"%d and %u", L"-5 4294967295", [] { common::writeLog("f", 1, L"%d %u", -5, 0xFFFFFFFFu); }},
        {"%lld", L"1099511627776", [] { common::writeLog("f", 1, L"%lld", 1LL << 40); }},
        {"%I64d", L"-1099511627776", [] { common::writeLog("f", 1, L"%I64d", -(1LL << 40)); }},
        {"%04x and %%", L"00ff 100%", [] { common::writeLog("f", 1, L"%04x 100%%", 255); }},
        {"%c takes a wide character", L"[\u4E2D]", [] { common::writeLog("f", 1, L"[%c]", L'\u4E2D'); }},
        {"line breaks stay", L"\r\n\r\n start run", [] { common::writeLog("f", 1, L"\r\n\r\n start run"); }},
    };
    for (const Case& c : cases) {
        g_captured = Captured();
        c.log();
        EXPECT_EQ(g_captured.calls, 1) << c.name;
        EXPECT_EQ(g_captured.text, c.expected) << c.name;
    }
}

TEST_F(WriteLogTest, LongMessageIsTruncatedToTheBuffer)
{
    for (size_t length : {size_t{8190}, size_t{8191}, size_t{8192}, size_t{9000}, size_t{100000}}) {
        const std::wstring message(length, L'y');
        g_captured = Captured();
        common::writeLog("f", 1, L"%s", message.c_str());
        ASSERT_EQ(g_captured.calls, 1);
        // One place of the buffer goes to the terminator. A message that fits is left whole by
        // substr, so one expectation serves lengths on both sides of the limit.
        EXPECT_EQ(g_captured.text, message.substr(0, common::kLogMessageChars - 1)) << length;
    }
}

TEST_F(WriteLogTest, MacroPassesCallerSignatureAndLine)
{
    // Refers to the line right below, so nothing may come between this and the macro.
    const int line = __LINE__ + 1;
    WRITE_LOG(L"value %d", 42);
    EXPECT_EQ(g_captured.line, line);
    EXPECT_NE(g_captured.function.find("WriteLogTest_MacroPassesCallerSignatureAndLine_Test::TestBody"),
              std::string::npos)
        << g_captured.function;
    EXPECT_EQ(g_captured.text, L"value 42");
}

}  // namespace
