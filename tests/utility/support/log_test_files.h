#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Files for the logger's tests. Everything opens files the way the log
// writer shares them (read, write and delete), so a test can look at a log
// while its writer still holds it.
namespace logtest {

// A fresh folder under the temporary folder, removed with its files at
// scope end.
class LogFolder {
public:
    LogFolder();
    ~LogFolder();

    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    // path + "\\" + name.
    std::wstring file(const std::wstring& name) const;

private:
    std::wstring path_;
};

bool writeFileBytes(const std::wstring& path, const std::string& bytes);
// Empty when the file cannot be read.
std::string readFileBytes(const std::wstring& path);
bool fileExists(const std::wstring& path);

// The lines of a log, each without its "\r\n"; text after the last "\r\n"
// becomes a last line of its own.
std::vector<std::string> splitLines(const std::string& log);

// Polls `condition` until it holds or `limit` has passed; its last result.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace logtest
