#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct LoggedLine {
    std::string function;  // the caller's full function-name text
    std::wstring text;
};

// Collects every line logged while it lives, by installing itself as the
// log sink; removes the sink at scope end. One at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> lines() const;
    std::vector<std::wstring> texts() const;
};

}  // namespace testsupport
