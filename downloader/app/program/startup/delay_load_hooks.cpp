#include "downloader/app/program/startup/delay_load_hooks.h"

#include "utility/log/log.h"
#include "utility/system/system_library.h"

#include <mutex>
#include <string>

namespace installer {

namespace {

// Names in the program's own import table are ASCII; anything else is
// refused rather than guessed at.
std::wstring asciiToWide(const char* text)
{
    std::wstring wide;
    if (text == nullptr) {
        return wide;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x80 || wide.size() > MAX_PATH) {
            return std::wstring();
        }
        wide.push_back(static_cast<wchar_t>(byte));
    }
    return wide;
}

std::wstring functionText(const DelayLoadInfo& info)
{
    if (!info.dlp.fImportByName) {
        return L"#" + std::to_wstring(info.dlp.dwOrdinal);
    }
    return asciiToWide(info.dlp.szProcName);
}

// A second thread that fails meanwhile waits here until the process ends.
std::mutex failureLock;

[[noreturn]] void endRunForMissingSystemFile(const std::wstring& dll, const std::wstring& function)
{
    failureLock.lock();
    const std::wstring what = function.empty() ? dll : dll + L" (" + function + L")";
    WRITE_LOG(L"the system file %s could not be loaded from the system folder: the installer ends", what.c_str());
    const std::wstring text = L"The installer cannot continue: the system file " + what +
                              L" could not be loaded from the Windows system folder.";
    ::MessageBoxW(nullptr, text.c_str(), L"error", MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    // Not ExitProcess: other threads may hold locks that its detach
    // notifications and static destructors would wait for.
    ::TerminateProcess(::GetCurrentProcess(), kDelayLoadFailureExitCode);
    ::ExitProcess(kDelayLoadFailureExitCode);  // not reached
}

}  // namespace

HMODULE loadDelayLoadedDll(const char* dllName)
{
    const std::wstring name = asciiToWide(dllName);
    if (name.empty()) {
        return nullptr;
    }
    // The helper keeps the module for the rest of the run.
    return utility::usystem::loadSystemLibrary(name).release();
}

FARPROC WINAPI delayLoadNotification(unsigned notification, PDelayLoadInfo info)
{
    if (notification != dliNotePreLoadLibrary || info == nullptr) {
        return nullptr;
    }
    const HMODULE module = loadDelayLoadedDll(info->szDll);
    if (module == nullptr) {
        endRunForMissingSystemFile(asciiToWide(info->szDll), std::wstring());
    }
    return reinterpret_cast<FARPROC>(module);
}

FARPROC WINAPI delayLoadFailure(unsigned notification, PDelayLoadInfo info)
{
    if (info == nullptr) {
        endRunForMissingSystemFile(L"?", std::wstring());
    }
    const std::wstring function = notification == dliFailGetProc ? functionText(*info) : std::wstring();
    endRunForMissingSystemFile(asciiToWide(info->szDll), function);
}

}  // namespace installer
