/*
 * Keeps captured lines in one mutex-guarded list at namespace scope, since the sink is a plain
 * function with no object behind it.
 */
#include "log_capture.h"

#include "utility/log/log.h"

#include <mutex>

namespace testsupport {

namespace {

std::mutex g_mutex;
std::vector<LoggedLine> g_lines;

void captureLine(const char* function, int, const wchar_t* text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.push_back(LoggedLine{function, text});
}

}  // namespace

LogCapture::LogCapture()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Emptied before the sink goes in, so lines from an earlier capture cannot show up in this
        // one.
        g_lines.clear();
    }
    common::setLogSink(captureLine);
}

LogCapture::~LogCapture()
{
    common::setLogSink(nullptr);
}

std::vector<LoggedLine> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lines;
}

std::vector<std::wstring> LogCapture::texts() const
{
    std::vector<std::wstring> texts;
    for (const LoggedLine& line : lines()) {
        texts.push_back(line.text);
    }
    return texts;
}

}  // namespace testsupport
