/*
 * Decides from resolved path text whether one path lies below another, and logs refusals. Both
 * paths are made absolute, split into components and compared pairwise from the front, then the
 * path's remaining components are searched for a colon. An empty string from resolveFullPath means
 * failure and makes the check answer false, so an unresolvable path is refused.
 */
#include "utility/files/path_confinement.h"

#include "utility/log/log.h"

#include <windows.h>

#include <vector>

namespace utility {
namespace ufile {
namespace {

// Empty parts are dropped, so "C:\logs\" and "C:\logs" both give "C:" and "logs".
std::vector<std::wstring> components(const std::wstring& fullPath)
{
    std::vector<std::wstring> parts;
    std::wstring::size_type start = 0;
    while (start <= fullPath.size()) {
        const std::wstring::size_type end = fullPath.find(L'\\', start);
        const std::wstring part = fullPath.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (end == std::wstring::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

bool sameComponent(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// Log text: a NUL would end the line early.
std::wstring printable(const std::wstring& path)
{
    std::wstring text = path;
    for (wchar_t& c : text) {
        if (c < 0x20) {
            c = L'?';
        }
    }
    return text;
}

}  // namespace

std::wstring resolveFullPath(const std::wstring& path)
{
    if (path.empty() || path.find(L'\0') != std::wstring::npos) {
        return std::wstring();
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) {
            return std::wstring();
        }
        // On success the length leaves out the terminator; when the buffer is too small it
        // includes it. A 300-character result first returns 301, and the resized second call
        // returns 300, which is below 301.
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(length);
    }
}

bool isPathInsideFolder(const std::wstring& path, const std::wstring& folder)
{
    const std::wstring fullPath = resolveFullPath(path);
    const std::wstring fullFolder = resolveFullPath(folder);
    if (fullPath.empty() || fullFolder.empty()) {
        return false;
    }
    const std::vector<std::wstring> pathParts = components(fullPath);
    const std::vector<std::wstring> folderParts = components(fullFolder);
    // An equal count could at best be the folder itself. This also keeps pathParts[i] in range in
    // the loop below.
    if (pathParts.size() <= folderParts.size()) {
        return false;
    }
    // Whole components must match: "C:\logs2\a" fails against "C:\logs" at "logs2", where a plain
    // prefix test would accept it.
    for (size_t i = 0; i < folderParts.size(); ++i) {
        if (!sameComponent(pathParts[i], folderParts[i])) {
            return false;
        }
    }
    // Starts past the folder's own components, so the colon of a drive such as "C:" does not
    // count.
    for (size_t i = folderParts.size(); i < pathParts.size(); ++i) {
        if (pathParts[i].find(L':') != std::wstring::npos) {
            return false;
        }
    }
    return true;
}

bool confinePathToFolder(const std::wstring& path, const std::wstring& folder, const wchar_t* what)
{
    if (isPathInsideFolder(path, folder)) {
        return true;
    }
    WRITE_LOG(L"%s refused, it does not lie inside %s: %s", what, printable(folder).c_str(), printable(path).c_str());
    return false;
}

}  // namespace ufile
}  // namespace utility
