/*
 * Cuts path text at its last separator or dot; getFileName and getDirectory share
 * findLastSeparator, but only getDirectory first drops a trailing separator.
 */
#include "utility/files/ufile_path.h"

namespace utility {
namespace ufile {

namespace {

// Backslashes win over slashes: a '/' counts only in a path without any '\\'.
std::wstring::size_type findLastSeparator(const std::wstring& path)
{
    const std::wstring::size_type backslash = path.rfind(L'\\');
    return backslash != std::wstring::npos ? backslash : path.rfind(L'/');
}

bool isSeparator(wchar_t character)
{
    return character == L'\\' || character == L'/';
}

}  // namespace

std::wstring getFileName(const std::wstring& path, bool withExtension)
{
    const std::wstring::size_type separator = findLastSeparator(path);
    if (separator == std::wstring::npos) {
        return std::wstring();
    }
    std::wstring name = path.substr(separator + 1);
    if (!withExtension) {
        // Only the last dot counts: "a.tar.gz" becomes "a.tar", and ".cfg" becomes empty.
        const std::wstring::size_type dot = name.rfind(L'.');
        if (dot != std::wstring::npos) {
            name.erase(dot);
        }
    }
    return name;
}

std::wstring getExtension(const std::wstring& path)
{
    const std::wstring::size_type dot = path.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

std::wstring getDirectory(const std::wstring& path)
{
    if (path.size() < 2) {
        return std::wstring();
    }
    // Without this trim, "C:\a\b\" would return itself; trimmed to "C:\a\b" it gives "C:\a\". A
    // drive root "C:\" becomes "C:", which has no separator left, so the result is empty.
    std::wstring trimmed = path;
    if (isSeparator(trimmed.back())) {
        trimmed.pop_back();
    }
    const std::wstring::size_type separator = findLastSeparator(trimmed);
    return separator == std::wstring::npos ? std::wstring() : trimmed.substr(0, separator + 1);
}

}  // namespace ufile
}  // namespace utility
