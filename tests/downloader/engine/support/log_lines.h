#pragma once

#include "tests/utility/support/log_capture.h"

#include <windows.h>

#include <string>

namespace enginetest {

// True when some captured line starts with prefix.
bool hasLogLine(const testsupport::LogCapture& capture, const std::wstring& prefix);

// Waits up to timeoutMs for `occurrences` lines starting with prefix, for
// lines that other threads write.
bool waitForLogLine(const testsupport::LogCapture& capture, const std::wstring& prefix, int occurrences = 1,
                    DWORD timeoutMs = 10000);

}  // namespace enginetest
