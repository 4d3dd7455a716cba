/*
 * Walks through the start-up of logging and of the UI dispatcher on the test's own thread. A line
 * logged before initialization must be lost, and one logged after it must reach the file. A posted
 * function must then run on this same thread, which works only while its messages are pumped, so
 * both waits go through the message pump.
 */
#include "utility/log/log_and_dispatcher.h"

#include "tests/utility/support/message_pump.h"
#include "utility/log/log.h"
#include "utility/log/log_file_writer.h"
#include "utility/tasks/task_owner.h"
#include "utility/tasks/ui_task_dispatcher.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using testsupport::pumpMessagesUntil;

constexpr DWORD kGenerousMs = 10000;

std::wstring uniqueLogPath()
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    // The process id keeps test programs running at the same time from sharing one log file.
    return std::wstring(folder) + L"log_and_dispatcher_" +
           std::to_wstring(::GetCurrentProcessId()) + L".log";
}

std::string readFile(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole start-up in one process: the sink and the dispatcher exist for
// the rest of the program, so one test walks through it in order.
TEST(LogAndDispatcherTest, RoutesLogLinesToTheFileAndMakesThisTheUiThread)
{
    const std::wstring path = uniqueLogPath();
    ::DeleteFileW(path.c_str());
    // Naming the log file alone does not route any lines to it; the next log call shows that.
    common::openLogFile(path);
    ASSERT_EQ(UiTaskDispatcher::instance(), nullptr);
    WRITE_LOG(L"line before start-up %s", L"never-written");

    ASSERT_TRUE(common::initLogAndDispatcher());
    ASSERT_NE(UiTaskDispatcher::instance(), nullptr);
    WRITE_LOG(L"line after start-up %s", L"reaches-the-file");

    std::string content;
    EXPECT_TRUE(pumpMessagesUntil(
        [&] {
            content = readFile(path);
            return content.find("reaches-the-file\r\n") != std::string::npos;
        },
        kGenerousMs))
        << content;
    // The line also carries the name of the function that logged it, which here contains the
    // test's name.
    EXPECT_NE(content.find("RoutesLogLinesToTheFileAndMakesThisTheUiThread"), std::string::npos);
    EXPECT_EQ(content.find("never-written"), std::string::npos);

    // Windows gives no thread the id 0, so it can mean "not run yet".
    DWORD ranOn = 0;
    ASSERT_TRUE(postFunctionToUiThread([&ranOn] { ranOn = ::GetCurrentThreadId(); }));
    EXPECT_TRUE(pumpMessagesUntil([&] { return ranOn != 0; }, kGenerousMs));
    EXPECT_EQ(ranOn, ::GetCurrentThreadId());

    // A second call keeps the dispatcher it made the first time.
    UiTaskDispatcher* const first = UiTaskDispatcher::instance();
    // A repeated call must report success as well.
    ASSERT_TRUE(common::initLogAndDispatcher());
    EXPECT_EQ(UiTaskDispatcher::instance(), first);

    ::DeleteFileW(path.c_str());
}

}  // namespace
