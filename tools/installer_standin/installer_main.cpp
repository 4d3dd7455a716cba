// Stand-in for the emulator's offline installer package: run silently by the
// online installer, it installs a stand-in emulator into the folder it is
// given, records the folder in the registry and reports progress and result
// to the online installer's IPC window, as the real package does.

#include "tools/installer_standin/install_command_line.h"
#include "tools/installer_standin/install_plan.h"
#include "tools/installer_standin/installer_resources.h"
#include "utility/files/file_handle.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <windows.h>

#include <string>

namespace {

using installer_standin::InstallCommandLine;
using installer_standin::InstallPlan;
using installer_standin::Outcome;

constexpr wchar_t kIpcWindowClass[] = L"{2266E930-7040-4A6B-B7C8-E44663785cdd}";
constexpr UINT kInstallFailed = 11124;
constexpr UINT kInstallSucceeded = 11125;
constexpr UINT kInstallProgress = 11126;
// Pause between progress messages, so that a receiver sees them arrive over
// time; VANTOR_INSTALLER_STEP_MS sets another (up to a minute), so that a
// person or a screenshot can watch an install that takes a few seconds.
constexpr DWORD kStepMs = 20;
constexpr DWORD kLongestStepMs = 60000;

DWORD stepMs()
{
    wchar_t value[16] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"VANTOR_INSTALLER_STEP_MS", value, ARRAYSIZE(value));
    if (length == 0 || length >= ARRAYSIZE(value)) {
        return kStepMs;
    }
    wchar_t* end = nullptr;
    const unsigned long chosen = wcstoul(value, &end, 10);
    return end != value && *end == L'\0' && chosen <= kLongestStepMs ? static_cast<DWORD>(chosen) : kStepMs;
}

// Finds the receiver for every message: it may come into being after the
// install started, and a stand-in run without one (by hand) still installs.
bool postToReceiver(UINT message, WPARAM wParam)
{
    HWND window = ::FindWindowExW(nullptr, nullptr, kIpcWindowClass, nullptr);
    return window != nullptr && ::PostMessageW(window, message, wParam, 0) != FALSE;
}

void progress(unsigned percent)
{
    postToReceiver(kInstallProgress, percent);
    static const DWORD pause = stepMs();
    ::Sleep(pause);
}

[[noreturn]] void hangUntilKilled()
{
    for (;;) {
        ::Sleep(INFINITE);
    }
}

// Writes a program kept in our resources (the stand-in emulator or console
// tool) to `target`; the Win32 error code, 0 on success.
DWORD writeProgram(int resource, const std::wstring& target)
{
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = found ? ::SizeofResource(nullptr, found) : 0;
    if (bytes == nullptr || size == 0) {
        return ERROR_RESOURCE_DATA_NOT_FOUND;
    }
    utility::ufile::FileHandle file;
    if (!file.create(target)) {
        return ERROR_CANNOT_MAKE;
    }
    return file.write(bytes, size) ? 0 : ERROR_WRITE_FAULT;
}

DWORD writeInstallDir(const std::wstring& key, const std::wstring& folder)
{
    utility::ScopedResource<utility::RegKeyTraits> opened;
    LONG status = ::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    opened.put(), nullptr);
    if (status != ERROR_SUCCESS) {
        return static_cast<DWORD>(status);
    }
    status = ::RegSetValueExW(opened.get(), L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                              static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    return static_cast<DWORD>(status);
}

// "standin-installer.txt" in the install folder: how this run was started and
// what it did, one "name=value" line each, UTF-8.
void writeRecord(const std::wstring& folder, const std::wstring& rawCommandLine, const InstallCommandLine& parsed,
                 const InstallPlan& plan)
{
    const std::wstring text = L"command_line=" + rawCommandLine + L"\r\nsilence=" + (parsed.silence ? L"1" : L"0") +
                              L"\r\ndownloader=" + (parsed.downloader ? L"1" : L"0") + L"\r\nopenid=" + parsed.openId +
                              L"\r\nlanguage=" + parsed.language + L"\r\npath=" + parsed.path + L"\r\nkind=" +
                              std::to_wstring(plan.kind) + L"\r\nregistry_key=" + plan.registryKey + L"\r\n";
    const std::string utf8 = utility::ustring::wideToMultiByte(text.c_str(), static_cast<int>(text.size()), CP_UTF8);
    utility::ufile::FileHandle file;
    if (file.create(folder + L"\\standin-installer.txt")) {
        file.write(utf8.data(), static_cast<std::uint32_t>(utf8.size()));
    }
}

int fail(DWORD code)
{
    postToReceiver(kInstallFailed, code);
    return static_cast<int>(code);
}

int install()
{
    const std::wstring raw = ::GetCommandLineW();
    const InstallCommandLine parsed = installer_standin::parseInstallCommandLine(raw);
    const InstallPlan plan = installer_standin::planInstall(parsed);
    if (!plan.valid || !parsed.hasPath || parsed.path.empty()) {
        return fail(installer_standin::kBadCommandLineCode);
    }

    progress(0);
    const std::wstring folder = installer_standin::withoutTrailingSeparators(parsed.path);
    if (!utility::ufile::makeDir(folder)) {
        return fail(ERROR_CANNOT_MAKE);
    }
    progress(20);
    if (const DWORD error = writeProgram(IDR_HXPLAYER, folder + L"\\hxplayer.exe")) {
        return fail(error);
    }
    if (const DWORD error = writeProgram(IDR_HXCONSOLE, folder + L"\\hxconsole.exe")) {
        return fail(error);
    }
    progress(40);
    if (plan.outcome == Outcome::Error) {
        return fail(plan.errorCode);
    }
    if (const DWORD error = writeInstallDir(plan.registryKey, folder)) {
        return fail(error);
    }
    progress(60);
    writeRecord(folder, raw, parsed, plan);
    progress(80);
    postToReceiver(kInstallProgress, 100);

    switch (plan.outcome) {
    case Outcome::Hang:
        hangUntilKilled();
    case Outcome::SuccessThenHang:
        postToReceiver(kInstallSucceeded, 0);
        hangUntilKilled();
    default:
        postToReceiver(kInstallSucceeded, 0);
        return 0;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return install();
}
