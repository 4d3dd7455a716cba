/*
 * Answers free-space queries by measuring the folder again on every call, so the figure follows
 * the files without being told of writes.
 */
#include "support/folder_drive_probe.h"

#include "utility/scoped_resource.h"

#include <cwctype>

namespace gametest {

FolderDriveProbe::FolderDriveProbe(const std::wstring& folder, ULONGLONG freeAtStart)
    : folder_(folder), freeAtStart_(freeAtStart), heldAtStart_(bytesHeldIn(folder))
{
    // Drives are keyed by upper-case letter, so folder must begin with its drive letter.
    drives[static_cast<wchar_t>(towupper(folder[0]))].freeBytes = freeAtStart;
}

bool FolderDriveProbe::freeBytesAvailable(const std::wstring& path, ULONGLONG& bytes) const
{
    // The base class only decides whether the path has an answer; its figure is dropped.
    ULONGLONG ignored = 0;
    if (!FakeStorageProbe::freeBytesAvailable(path, ignored)) {
        return false;
    }
    const std::uint64_t held = bytesHeldIn(folder_);
    // Both guards keep the unsigned subtractions from wrapping. With 1000 free and 200 held at the
    // start, 500 held now leaves 700; a gain of 1000 or more leaves 0.
    const std::uint64_t gained = held > heldAtStart_ ? held - heldAtStart_ : 0;
    bytes = gained < freeAtStart_ ? freeAtStart_ - gained : 0;
    return true;
}

std::uint64_t bytesHeldIn(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry{};
    HANDLE found = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const utility::ScopedFindHandle search(found);
    std::uint64_t bytes = 0;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            bytes += bytesHeldIn(folder + L"\\" + name);
        } else {
            bytes += (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        }
    } while (::FindNextFileW(found, &entry));
    return bytes;
}

}  // namespace gametest
