#include "utility/files/ufile.h"

#include "utility/files/file_open.h"
#include "utility/log/log.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile_path.h"
#include "utility/system/system_library.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

namespace utility {
namespace ufile {

namespace {

// The shell's folder-creation function, exported by ordinal only: it creates
// every missing parent and returns a Win32 error code.
constexpr WORD kCreateDirectoryOrdinal = 165;
using CreateDirectoryFunction = int(WINAPI*)(HWND, LPCWSTR);

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The shell answers ERROR_ALREADY_EXISTS for a file of that name as well, so
// that answer is success only when a folder is there.
bool isMadeDir(int code, const std::wstring& folder)
{
    return code == ERROR_SUCCESS || (code == ERROR_ALREADY_EXISTS && isFolder(folder));
}

int createDirectoryWithParents(const std::wstring& folder)
{
    const ScopedModule shell = usystem::loadSystemLibrary(L"shell32.dll");
    if (!shell) {
        return static_cast<int>(::GetLastError());
    }
    const FARPROC procedure = ::GetProcAddress(shell.get(), MAKEINTRESOURCEA(kCreateDirectoryOrdinal));
    if (procedure == nullptr) {
        return static_cast<int>(::GetLastError());
    }
    const auto createDirectory =
        reinterpret_cast<CreateDirectoryFunction>(reinterpret_cast<void*>(procedure));
    return createDirectory(nullptr, folder.c_str());
}

bool isDotEntry(const wchar_t* name)
{
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// A link to a folder (junction or directory symbolic link) is removed as a
// link: descending into it would delete the files of its target, which lie
// outside the tree being removed.
void removeSubfolder(const std::wstring& path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        ::RemoveDirectoryW(path.c_str());
    } else {
        removeDir(path);
    }
}

}  // namespace

bool isExist(const std::wstring& path)
{
    return ::PathFileExistsW(path.c_str()) != FALSE;
}

bool isFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool getFileSize(const std::wstring& path, std::uint64_t& size)
{
    const ScopedFileHandle file = openForSharedRead(path);
    LARGE_INTEGER fileSize{};
    if (!file || !::GetFileSizeEx(file.get(), &fileSize)) {
        return false;
    }
    size = static_cast<std::uint64_t>(fileSize.QuadPart);
    return true;
}

bool makeDir(const std::wstring& folder)
{
    const int code = createDirectoryWithParents(folder);
    if (isMadeDir(code, folder)) {
        return true;
    }
    WRITE_LOG(L"make dir failed! error = %d.", code);
    return false;
}

bool moveFile(const std::wstring& from, const std::wstring& to, DWORD flags)
{
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) {
        return true;
    }
    WRITE_LOG(L"move file from [ %s ] to [ %s ] flag = %d failed! error = %d.", from.c_str(), to.c_str(),
              static_cast<int>(flags), static_cast<int>(::GetLastError()));
    return false;
}

bool removeFile(const std::wstring& path)
{
    if (::DeleteFileW(path.c_str())) {
        return true;
    }
    WRITE_LOG(L"removeFile file from [ %s ] error = %d.", path.c_str(), static_cast<int>(::GetLastError()));
    return false;
}

bool removeDir(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry{};
    const ScopedFindHandle find(::FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
    if (find) {
        do {
            if (isDotEntry(entry.cFileName)) {
                continue;
            }
            const std::wstring path = folder + L"\\" + entry.cFileName;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeSubfolder(path, entry.dwFileAttributes);
            } else if (!::DeleteFileW(path.c_str())) {
                WRITE_LOG(L"DeleteFile fileName = %s error = %d", path.c_str(), static_cast<int>(::GetLastError()));
            }
        } while (::FindNextFileW(find.get(), &entry));
    }
    if (::RemoveDirectoryW(folder.c_str())) {
        return true;
    }
    WRITE_LOG(L"RemoveDirectory error = %d", static_cast<int>(::GetLastError()));
    return false;
}

std::wstring getModuleDir()
{
    // Grows past MAX_PATH instead of cutting the path: a cut path would name
    // some other folder.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::wstring();
        }
        if (length < buffer.size()) {
            return getDirectory(std::wstring(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring getAppDataDir()
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return std::wstring();
    }
    return folder;
}

std::wstring getAppDataDirWithSlash()
{
    // No folder stays empty: a lone "\\" would name the current drive's root.
    const std::wstring folder = getAppDataDir();
    return folder.empty() ? folder : folder + L"\\";
}

}  // namespace ufile
}  // namespace utility
