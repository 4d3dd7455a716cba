/*
 * Searches captured log lines by prefix, either at once or by polling until enough lines from
 * other threads have arrived.
 */
#include "tests/downloader/engine/support/log_lines.h"

#include <algorithm>

namespace enginetest {

namespace {

long countLines(const testsupport::LogCapture& capture, const std::wstring& prefix)
{
    const auto texts = capture.texts();
    return static_cast<long>(std::count_if(texts.begin(), texts.end(), [&prefix](const std::wstring& text) {
        // Searching backwards from position 0 can match only at the start of the text.
        return text.rfind(prefix, 0) == 0;
    }));
}

}  // namespace

bool hasLogLine(const testsupport::LogCapture& capture, const std::wstring& prefix)
{
    return countLines(capture, prefix) > 0;
}

bool waitForLogLine(const testsupport::LogCapture& capture, const std::wstring& prefix, int occurrences,
                    DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    // Counts the whole capture each round, so lines logged before the call count too.
    while (countLines(capture, prefix) < occurrences) {
        if (::GetTickCount() - start > timeoutMs) {
            return false;
        }
        ::Sleep(20);
    }
    return true;
}

}  // namespace enginetest
