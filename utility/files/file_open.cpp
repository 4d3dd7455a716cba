/*
 * Wraps CreateFileW for the two kinds of access; a failed open shows as an empty handle, which
 * callers must test.
 */
#include "utility/files/file_open.h"

namespace utility {
namespace ufile {

ScopedFileHandle openForSharedRead(const std::wstring& path)
{
    return ScopedFileHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

ScopedFileHandle openForReadWrite(const std::wstring& path, DWORD disposition)
{
    return ScopedFileHandle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
}

ScopedFileHandle openForSharedRead(const std::wstring& path, std::uint32_t& size)
{
    ScopedFileHandle file = openForSharedRead(path);
    LARGE_INTEGER fileSize{};
    // MAXDWORD itself still passes: 4294967295 bytes are accepted, 4294967296 (4 GiB) are not. On
    // failure size keeps the caller's value, and a file already opened is closed when its local
    // owner goes out of scope.
    if (!file || !::GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart > MAXDWORD) {
        return ScopedFileHandle();
    }
    size = static_cast<std::uint32_t>(fileSize.QuadPart);
    return file;
}

}  // namespace ufile
}  // namespace utility
