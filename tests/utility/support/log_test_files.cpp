/*
 * Gives logger tests a temporary folder, raw file access that bypasses the logger, and helpers to
 * split a log into lines and to poll for a result. The open calls share reading, writing and
 * deleting, so they can work beside a writer that still holds its handle.
 */
#include "log_test_files.h"

#include "utility/scoped_resource.h"

#include <windows.h>

#include <thread>

namespace logtest {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

LogFolder::LogFolder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // Shared by all folders of this process and raised atomically, so two threads never get the
    // same number. The process id keeps parallel test programs apart: the first folder of process
    // 1234 ends in "1234-1".
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = std::wstring(temp) + L"vantor-log-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(::InterlockedIncrement(&counter));
        if (::CreateDirectoryW(path_.c_str(), nullptr)) {
            return;
        }
    }
}

LogFolder::~LogFolder()
{
    WIN32_FIND_DATAW found;
    utility::ScopedFindHandle search(::FindFirstFileW((path_ + L"\\*").c_str(), &found));
    if (search) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") {
                ::DeleteFileW(file(name).c_str());
            }
        } while (::FindNextFileW(search.get(), &found));
    }
    // The search holds the folder open, and Windows drops a folder only once its last handle is
    // closed, so the search ends before the removal.
    search.reset();
    ::RemoveDirectoryW(path_.c_str());
}

std::wstring LogFolder::file(const std::wstring& name) const
{
    return path_ + L"\\" + name;
}

bool writeFileBytes(const std::wstring& path, const std::string& bytes)
{
    utility::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A short write counts as failure too, while writing an empty string succeeds and leaves an
    // empty file.
    return file && ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::string readFileBytes(const std::wstring& path)
{
    utility::ScopedFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size)) {
        return std::string();
    }
    // The size is a snapshot: bytes appended after this point are not read. If the file shrinks
    // meanwhile, the loop stops at a read of 0 bytes and the final resize cuts off the unread
    // zeros.
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), &bytes[done], static_cast<DWORD>(bytes.size() - done), &read, nullptr) ||
            read == 0) {
            break;
        }
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

bool fileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> splitLines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\r\nb" the break is found at 1, "a" is stored and start becomes 3, so "b" is left for
    // the check below. A log ending in "\r\n" leaves start at its size and adds no empty last
    // line.
    for (size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    if (start < log.size()) {
        lines.push_back(log.substr(start));
    }
    return lines;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // One last check after the deadline, so a condition that came true just after the
            // previous check still counts.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace logtest
