// Stand-in for the emulator's main program, installed as hxplayer.exe by the
// stand-in installer. It records how it was started and ends, so tests can
// check the command line and the (non-elevated) start of the emulator:
//   - appends its raw command line as one UTF-8 line to "hxplayer-started.txt"
//     beside itself;
//   - stays running for VANTOR_HXPLAYER_LINGER_MS milliseconds when that
//     variable is set (a running emulator for the process checks), then exits 0.

#include "tools/installer_standin/standin_record.h"

#include <windows.h>

#include <string>

namespace {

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
    installer_standin::appendRecordLine(installer_standin::ownFolder() + L"\\hxplayer-started.txt", ::GetCommandLineW());
    if (const DWORD linger = lingerMs()) {
        ::Sleep(linger);
    }
    return 0;
}
