/*
 * Writes the hand-over file and the emulator's data.ini, and checks a downloaded package's
 * presence and size. Both writers make the parent folder, fill a file under a temporary name
 * beside the target and move it over the target as the last step. writeIniEntries first copies the
 * existing file to that name and edits the copy with the profile functions, so keys it does not
 * set survive. After a failed move the temporary file is deleted.
 */
#include "downloader/engine/install/emulator_data_files.h"

#include "utility/files/file_handle.h"
#include "utility/log/log.h"
#include "utility/files/ufile.h"
#include "utility/strings/code_page.h"
#include "utility/strings/ustring.h"

#include <windows.h>

#include <cstdint>

namespace engine {
namespace {

// Being a suffix, it keeps the temporary file in the target's own folder, so the final move is a
// rename within one volume.
constexpr wchar_t kTemporarySuffix[] = L".tmp";

bool makeParentFolder(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    // A path without a slash, or with its only slash at the start, has no folder to make and
    // passes.
    return slash == std::wstring::npos || slash == 0 || utility::ufile::makeDir(path.substr(0, slash));
}

}  // namespace

IniEntry IniEntry::wideValue(const std::wstring& key, const std::wstring& value)
{
    IniEntry entry;
    entry.key = key;
    entry.wide = value;
    return entry;
}

IniEntry IniEntry::narrowValue(const std::wstring& key, const std::wstring& value)
{
    IniEntry entry;
    entry.key = key;
    // The two conversions must run in this order: the first loses what the code page lacks, the
    // second turns what is left into UTF-8. Plain ASCII comes out unchanged.
    entry.narrow = utility::ustring::ansiToUtf8(utility::ustring::wideToAnsi(value));
    entry.isNarrow = true;
    return entry;
}

std::wstring dataFolderOf(const std::wstring& installPath)
{
    std::wstring folder = installPath;
    // "C:\hx" and "C:\hx\" both give "C:\hx\data\". An empty path gives "\data\", on the root of
    // the current drive.
    if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) {
        folder += L'\\';
    }
    return folder + L"data\\";
}

bool writeFileReplacing(const std::wstring& path, const std::string& bytes)
{
    if (!makeParentFolder(path)) {
        return false;
    }
    const std::wstring temporary = path + kTemporarySuffix;
    {
        utility::ufile::FileHandle file;
        // The conditions run in order and stop at the first failure. Empty content skips the write
        // and leaves an empty file. The flush comes before the rename, so the new name does not
        // appear ahead of its bytes.
        if (!file.create(temporary) ||
            (!bytes.empty() && !file.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) ||
            !::FlushFileBuffers(file.nativeHandle())) {
            // Closed before the delete, because an open handle can keep the file from being
            // removed.
            file.close();
            ::DeleteFileW(temporary.c_str());
            return false;
        }
    }
    // The handle went out of scope above, so the file is no longer held open by this function when
    // it is moved.
    if (!utility::ufile::moveFile(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool writeIniEntries(const std::wstring& iniPath, const std::vector<IniEntry>& entries)
{
    if (entries.empty()) {
        return true;
    }
    // The narrow values go through the narrow profile function, which would
    // write to the '?' form of a path its code page lacks, or nowhere.
    if (!utility::ustring::ansiCodePageHolds(iniPath + kTemporarySuffix)) {
        WRITE_LOG(L"write %s refused: the ANSI code page cannot name it", iniPath.c_str());
        return false;
    }
    if (!makeParentFolder(iniPath)) {
        return false;
    }
    // A file left under this name by an earlier run is deleted first; when there is no data.ini to
    // copy over it, its old entries would otherwise end up in the new one.
    const std::wstring temporary = iniPath + kTemporarySuffix;
    ::DeleteFileW(temporary.c_str());
    if (utility::ufile::isExist(iniPath) && !::CopyFileW(iniPath.c_str(), temporary.c_str(), FALSE)) {
        WRITE_LOG(L"copy %s failed: %d", iniPath.c_str(), static_cast<int>(::GetLastError()));
        return false;
    }
    const std::string narrowPath = utility::ustring::wideToAnsi(temporary);
    const std::string narrowSection = utility::ustring::wideToAnsi(kDataIniSection);
    bool written = true;
    for (const IniEntry& entry : entries) {
        const BOOL ok = entry.isNarrow
                            ? ::WritePrivateProfileStringA(narrowSection.c_str(),
                                                           utility::ustring::wideToAnsi(entry.key).c_str(),
                                                           entry.narrow.c_str(), narrowPath.c_str())
                            : ::WritePrivateProfileStringW(kDataIniSection, entry.key.c_str(), entry.wide.c_str(),
                                                           temporary.c_str());
        // One failed entry is remembered while the rest are still tried; it then blocks the rename
        // below, so the old file stays complete.
        written = written && ok;
    }
    // Flushes the profile cache, so the rename moves what was written.
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, temporary.c_str());
    if (!written || !utility::ufile::moveFile(temporary, iniPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        WRITE_LOG(L"write %s failed: %d", iniPath.c_str(), static_cast<int>(::GetLastError()));
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

std::wstring packageHandoverFile()
{
    return utility::ufile::getAppDataDir() + L"\\kqdownloader\\cachepath.data";
}

bool writePackageHandover(const std::wstring& file, const std::wstring& packagePath)
{
    return writeFileReplacing(file, utility::ustring::wideToAnsi(packagePath));
}

bool isInstallPackageRight(const std::wstring& packagePath)
{
    const std::wstring file = packagePath + L".curl";
    if (!utility::ufile::isExist(file)) {
        WRITE_LOG(L"not exist");
        return false;
    }
    std::uint64_t size = 0;
    // 4194303 bytes are refused and 4194304 pass. The comparison is made only when the size could
    // be read.
    if (utility::ufile::getFileSize(file, size) && size < kMinInstallPackageBytes) {
        WRITE_LOG(L"tool small");
        return false;
    }
    return true;
}

}  // namespace engine
