#pragma once

#include "utility/scoped_resource.h"

#include <cstdint>
#include <string>

namespace utility {
namespace ufile {

// A thin owner of one Win32 file handle for raw reads and writes. Each open
// closes what was open before; the handle is closed on destruction as well.
class FileHandle {
public:
    FileHandle() = default;

    // An existing file, shared with other readers only; records its size.
    // Fails for a file of 4 GiB or more, whose size would not fit size().
    bool openRead(const std::wstring& path);

    // Reading and writing, shared with other readers and writers; openAlways
    // creates a missing file, otherwise the file must exist.
    bool openWrite(const std::wstring& path, bool openAlways);

    // Reading and writing, shared with other readers and writers; an existing
    // file is emptied.
    bool create(const std::wstring& path);

    // The number of bytes read, 0 on failure.
    std::uint32_t read(void* buffer, std::uint32_t count);

    // True only when the call succeeded and every byte was written.
    bool write(const void* buffer, std::uint32_t count);

    void seekToEnd();

    void close();

    bool isOpen() const { return handle_.valid(); }

    // The size recorded by openRead; 0 after any other open.
    std::uint32_t size() const { return size_; }

    // The open handle (INVALID_HANDLE_VALUE when closed), for calls this
    // class does not wrap; it stays owned here.
    HANDLE nativeHandle() const { return handle_.get(); }

private:
    bool openReadWrite(const std::wstring& path, DWORD disposition);

    ScopedFileHandle handle_;
    std::uint32_t size_ = 0;
};

}  // namespace ufile
}  // namespace utility
