#include "utility/disk/install_path.h"

#include "utility/strings/ustring.h"

namespace helper::disk {
namespace {

constexpr wchar_t kSeparator = L'\\';
// "d:\" : the part of a normalised path that names the drive.
constexpr size_t kDrivePartLength = 3;

void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// Only a drive letter makes an absolute path: "..\", "c:f" and the like would
// name a folder relative to wherever the installer happens to run.
bool isDrivePart(const std::wstring& normalised)
{
    return normalised.size() >= kDrivePartLength && normalised[0] >= L'a' && normalised[0] <= L'z'
           && normalised[1] == L':' && normalised[2] == kSeparator;
}

bool driveHasFreeSpace(const std::wstring& drivePart, const IStorageProbe& probe)
{
    ULONGLONG freeBytes = 0;
    return probe.freeBytesAvailable(drivePart, freeBytes) && freeBytes > 0;
}

// Every name before a separator must hold more than blanks; what follows the
// last separator is not a folder name.
bool hasOnlyNamedFolders(const std::wstring& rest)
{
    size_t start = 0;
    for (size_t end = rest.find(kSeparator); end != std::wstring::npos;
         start = end + 1, end = rest.find(kSeparator, start)) {
        std::wstring name = rest.substr(start, end - start);
        trimSpaces(name);
        if (name.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::wstring normalizePath(const std::wstring& path)
{
    std::wstring normalised = path;
    utility::ustring::toLower(normalised);
    replaceAll(normalised, L"/", L"\\");
    while (normalised.find(L"\\\\") != std::wstring::npos) {
        replaceAll(normalised, L"\\\\", L"\\");
    }
    normalised.erase(0, normalised.find_first_not_of(kSeparator));
    const size_t last = normalised.find_last_not_of(kSeparator);
    normalised.erase(last == std::wstring::npos ? 0 : last + 1);
    normalised += kSeparator;
    return normalised;
}

void trimSpaces(std::wstring& text)
{
    utility::ustring::trim(text);
}

bool hasInvalidPathChar(const std::wstring& text)
{
    return text.find_first_of(L"/:*?\"<>|") != std::wstring::npos;
}

bool isValidPath(const std::wstring& path, const IStorageProbe& probe)
{
    std::wstring normalised = normalizePath(path);
    trimSpaces(normalised);
    if (!isDrivePart(normalised)) {
        return false;
    }
    if (!driveHasFreeSpace(normalised.substr(0, kDrivePartLength), probe)) {
        return false;
    }
    std::wstring rest = normalised.substr(kDrivePartLength);
    trimSpaces(rest);
    return !hasInvalidPathChar(rest) && hasOnlyNamedFolders(rest);
}

}  // namespace helper::disk
