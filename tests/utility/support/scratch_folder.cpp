/*
 * Gives each test its own folder and removes the whole tree afterwards, with file helpers that
 * call Win32 directly. The helpers report trouble only through their return values, so a test has
 * to check those.
 */
#include "scratch_folder.h"

#include "utility/scoped_resource.h"

#include <windows.h>

#include <atomic>

namespace testsupport {

namespace {

// Independent of the code under test: clears attributes so that read-only
// files left by a test go too.
void removeTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry{};
    utility::ScopedFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (find) {
        do {
            const std::wstring name = entry.cFileName;
            // Following these two entries would send the recursion back into this folder or up
            // into its parent, the temporary folder itself.
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A subfolder has to be emptied first, because RemoveDirectoryW only takes empty
            // folders.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find.get(), &entry));
    }
    ::RemoveDirectoryW(folder.c_str());
}

// Shares reading only, so the open fails while another handle has write access to the file. The
// caller then sees a failed write or an empty read.
utility::ScopedFileHandle createFile(const std::wstring& path, DWORD access, DWORD disposition)
{
    return utility::ScopedFileHandle(
        ::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    for (;;) {
        path_ = std::wstring(temp) + L"vantor-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(counter++);
        // Only a name that is already taken is worth another round with the next counter value.
        // Any other error would most likely repeat for every name, so it ends the loop instead of
        // spinning forever.
        if (::CreateDirectoryW(path_.c_str(), nullptr) || ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return;
        }
    }
}

ScratchFolder::~ScratchFolder()
{
    removeTree(path_);
}

std::wstring ScratchFolder::pathOf(const std::wstring& relative) const
{
    return path_ + L"\\" + relative;
}

bool writeFileBytes(const std::wstring& path, const std::string& bytes)
{
    const utility::ScopedFileHandle file = createFile(path, GENERIC_WRITE, CREATE_ALWAYS);
    DWORD written = 0;
    return file && ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::string readFileBytes(const std::wstring& path)
{
    const utility::ScopedFileHandle file = createFile(path, GENERIC_READ, OPEN_EXISTING);
    std::string bytes;
    char chunk[4096];
    DWORD count = 0;
    // A successful read of 0 bytes marks the end of the file: 5000 bytes arrive as 4096, 904 and
    // 0. A read error also ends the loop, and what was read so far is returned.
    while (file && ::ReadFile(file.get(), chunk, sizeof(chunk), &count, nullptr) && count > 0) {
        bytes.append(chunk, count);
    }
    return bytes;
}

bool makeSparseFile(const std::wstring& path, std::uint64_t size)
{
    const utility::ScopedFileHandle file = createFile(path, GENERIC_WRITE, CREATE_ALWAYS);
    LARGE_INTEGER end{};
    // The 64-bit offset is what allows sizes beyond 4 GiB. The end of the file is moved there
    // without any data being written here.
    end.QuadPart = static_cast<LONGLONG>(size);
    return file && ::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get());
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set, so a missing path
    // would otherwise pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace testsupport
