/*
 * Opens an existing file read-only, without shutting out other users of it, and gives the handle
 * to an owning wrapper.
 */
#include "downloader/engine/report/log_file_open.h"

namespace engine {

utility::ScopedFileHandle openLogForReading(const std::wstring& path)
{
    return utility::ScopedFileHandle(::CreateFileW(path.c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace engine
