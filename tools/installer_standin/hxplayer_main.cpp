// Stand-in for the emulator's main program, installed as hxplayer.exe by the
// stand-in installer. It records how it was started and ends, so tests can
// check the command line and the (non-elevated) start of the emulator:
//   - appends its raw command line as one UTF-8 line to "hxplayer-started.txt"
//     beside itself;
//   - stays running for VANTOR_HXPLAYER_LINGER_MS milliseconds when that
//     variable is set (a running emulator for the process checks), then exits 0.

#include "utility/files/file_handle.h"
#include "utility/strings/ustring.h"

#include <windows.h>

#include <string>

namespace {

std::wstring ownFolder()
{
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    std::wstring folder(path, length < ARRAYSIZE(path) ? length : 0);
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : folder.substr(0, slash);
}

void appendStart(const std::wstring& file, const std::wstring& commandLine)
{
    const std::wstring line = commandLine + L"\r\n";
    const std::string utf8 = utility::ustring::wideToMultiByte(line.c_str(), static_cast<int>(line.size()), CP_UTF8);
    utility::ufile::FileHandle handle;
    if (handle.openWrite(file, true)) {
        handle.seekToEnd();
        handle.write(utf8.data(), static_cast<std::uint32_t>(utf8.size()));
    }
}

DWORD lingerMs()
{
    wchar_t value[32] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"VANTOR_HXPLAYER_LINGER_MS", value, ARRAYSIZE(value));
    if (length == 0 || length >= ARRAYSIZE(value)) {
        return 0;
    }
    return static_cast<DWORD>(wcstoul(value, nullptr, 10));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    appendStart(ownFolder() + L"\\hxplayer-started.txt", ::GetCommandLineW());
    if (const DWORD linger = lingerMs()) {
        ::Sleep(linger);
    }
    return 0;
}
