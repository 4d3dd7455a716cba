/*
 * Locates the running program's folder and appends UTF-8 lines to a record file there; neither
 * function reports a failure to its caller.
 */
#include "tools/installer_standin/standin_record.h"

#include "utility/files/file_handle.h"
#include "utility/strings/ustring.h"

#include <windows.h>

namespace installer_standin {

std::wstring ownFolder()
{
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    // A path too long for the buffer is reported as the full buffer size and a failure as 0; both
    // leave an empty string, so no slash is found and the answer is ".".
    std::wstring folder(path, length < ARRAYSIZE(path) ? length : 0);
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : folder.substr(0, slash);
}

void appendRecordLine(const std::wstring& file, const std::wstring& text)
{
    const std::wstring line = text + L"\r\n";
    const std::string utf8 = utility::ustring::wideToMultiByte(line.c_str(), static_cast<int>(line.size()), CP_UTF8);
    utility::ufile::FileHandle handle;
    if (handle.openWrite(file, true)) {
        handle.seekToEnd();
        handle.write(utf8.data(), static_cast<std::uint32_t>(utf8.size()));
    }
}

}  // namespace installer_standin
