/*
 * Wraps one Win32 file handle and reads or writes at its current file pointer. Every open closes
 * the previous file first, then takes its handle from the file_open functions; read and write on a
 * closed object fail without calling Windows.
 */
#include "utility/files/file_handle.h"

#include "utility/files/file_open.h"

namespace utility {
namespace ufile {

bool FileHandle::openRead(const std::wstring& path)
{
    close();
    std::uint32_t size = 0;
    handle_ = openForSharedRead(path, size);
    if (handle_) {
        size_ = size;
    }
    return handle_.valid();
}

bool FileHandle::openWrite(const std::wstring& path, bool openAlways)
{
    return openReadWrite(path, openAlways ? OPEN_ALWAYS : OPEN_EXISTING);
}

bool FileHandle::create(const std::wstring& path)
{
    return openReadWrite(path, CREATE_ALWAYS);
}

bool FileHandle::openReadWrite(const std::wstring& path, DWORD disposition)
{
    // Closing first also lets the same file be reopened: a handle from openRead shares no writing
    // and would block this open.
    close();
    handle_ = openForReadWrite(path, disposition);
    return handle_.valid();
}

std::uint32_t FileHandle::read(void* buffer, std::uint32_t count)
{
    DWORD bytesRead = 0;
    // 0 also comes back at the end of the file, so a caller cannot tell the two apart.
    if (!handle_ || !::ReadFile(handle_.get(), buffer, count, &bytesRead, nullptr)) {
        return 0;
    }
    return bytesRead;
}

bool FileHandle::write(const void* buffer, std::uint32_t count)
{
    DWORD bytesWritten = 0;
    if (!handle_ || !::WriteFile(handle_.get(), buffer, count, &bytesWritten, nullptr)) {
        return false;
    }
    return bytesWritten == count;
}

void FileHandle::seekToEnd()
{
    if (handle_) {
        ::SetFilePointer(handle_.get(), 0, nullptr, FILE_END);
    }
}

void FileHandle::close()
{
    handle_.reset();
    size_ = 0;
}

}  // namespace ufile
}  // namespace utility
