#include "tools/demo_driver/demo_output.h"

#include "downloader/engine/report/log_file_open.h"
#include "utility/scoped_resource.h"
#include "utility/strings/ustring.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace demo {

namespace {

// The message of each download attempt's first log line, in attempt order;
// the last one present names the attempt that ran last, which is the one
// that succeeded once the package is there.
struct RouteLine {
    const char* message;
    const wchar_t* route;
};
constexpr RouteLine kRouteLines[] = {
    {"_threadDownloadPlayer by ie", L"WinINet, primary URL"},
    {"download by spare", L"WinINet, spare URL"},
    {"download by curl", L"libcurl, primary URL"},
    {"download by curl spare", L"libcurl, spare URL"},
};

// The log text from the last occurrence of marker on; empty without it, so
// that an earlier run's lines in the same file never count.
std::string runText(const std::string& logText, const std::string& marker)
{
    const size_t start = logText.rfind(marker);
    return start == std::string::npos ? std::string() : logText.substr(start);
}

// Every log line is "<header>(<line>):<message>\r\n": the message is matched
// whole, so "download by curl" does not also match "download by curl spare".
bool hasMessageLine(const std::string& text, const std::string& message)
{
    const std::string ending = "):" + message + "\r\n";
    return text.find(ending) != std::string::npos;
}

}  // namespace

void say(const std::wstring& text)
{
    const std::wstring line = L"[demo] " + text + L"\n";
    const std::string utf8 = utility::ustring::wideToMultiByte(line.c_str(), static_cast<int>(line.size()), CP_UTF8);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

std::string readSharedFile(const std::wstring& path)
{
    utility::ScopedFileHandle file = engine::openLogForReading(path);
    std::string text;
    if (!file) {
        return text;
    }
    char buffer[64 * 1024];
    DWORD read = 0;
    while (::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    return text;
}

std::vector<std::wstring> listFiles(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\') {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW found = {};
    utility::ScopedFindHandle find(::FindFirstFileW(pattern.c_str(), &found));
    if (!find) {
        return names;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(find.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring downloadRouteFromLog(const std::string& logText, const std::string& marker)
{
    const std::string text = runText(logText, marker);
    std::wstring route;
    for (const RouteLine& line : kRouteLines) {
        if (hasMessageLine(text, line.message)) {
            route = line.route;
        }
    }
    return route;
}

bool logHasMessage(const std::string& logText, const std::string& marker, const std::string& message)
{
    return hasMessageLine(runText(logText, marker), message);
}

std::wstring sizeText(std::uint64_t bytes)
{
    wchar_t text[64] = {};
    swprintf(text, ARRAYSIZE(text), L"%llu bytes (%.1f MiB)", static_cast<unsigned long long>(bytes),
             static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::wstring rateText(std::uint64_t bytes, double seconds)
{
    wchar_t text[64] = {};
    if (seconds <= 0.0) {
        swprintf(text, ARRAYSIZE(text), L"in under a millisecond");
    } else {
        swprintf(text, ARRAYSIZE(text), L"in %.2f s, %.1f MB/s", seconds,
                 static_cast<double>(bytes) / 1000000.0 / seconds);
    }
    return text;
}

}  // namespace demo
