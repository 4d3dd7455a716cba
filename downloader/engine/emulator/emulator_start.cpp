/*
 * Starts the emulator with the rights of the desktop user where it can, and elevated otherwise.
 * startEmulator picks the route through an IEmulatorStarter; the system one leads to
 * createProcessAsShellUser, which builds the command line, gets a token from getShellToken and
 * passes both to CreateProcessWithTokenW. getShellToken walks a process snapshot and compares each
 * process it can open with the Windows folder's explorer.exe. A failure in that chain comes back
 * as a nonzero result, and startEmulator answers it with an elevated start.
 */
#include "downloader/engine/emulator/emulator_start.h"

#include "utility/log/log.h"
#include "utility/system/module_function.h"
#include "utility/process/process_launch.h"
#include "utility/scoped_resource.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

namespace {

constexpr wchar_t kShellExe[] = L"explorer.exe";

using CreateProcessWithTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID, LPCWSTR,
                                                     LPSTARTUPINFOW, LPPROCESS_INFORMATION);

// Gives, for example, "C:\Windows\explorer.exe". A length of MAX_PATH or more is the size the call
// would have needed, not a path, so it yields an empty string, as a failed call does.
std::wstring shellPath()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    return std::wstring(folder, length) + L"\\" + kShellExe;
}

}  // namespace

bool isVersion8OrLater(DWORD major, DWORD minor)
{
    return major >= 6 && minor >= 2;
}

bool isWindows8OrLater()
{
    OSVERSIONINFOEXW extended = {};
    // The size field tells GetVersionExW which structure it was given. The extended one begins
    // with the same fields as the basic one, which allows the cast; if it is refused, the basic
    // one is tried.
    extended.dwOSVersionInfoSize = sizeof(extended);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) {
        OSVERSIONINFOW basic = {};
        basic.dwOSVersionInfoSize = sizeof(basic);
        if (!::GetVersionExW(&basic)) {
            return false;
        }
        return isVersion8OrLater(basic.dwMajorVersion, basic.dwMinorVersion);
    }
#pragma GCC diagnostic pop
    return isVersion8OrLater(extended.dwMajorVersion, extended.dwMinorVersion);
}

std::wstring getProcessImagePath(DWORD processId)
{
    const utility::ScopedHandle process(
        ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process) {
        return {};
    }
    // There is room for one module handle only, which is enough: the call still succeeds when the
    // process has more modules, and the first one is the executable itself.
    HMODULE module = nullptr;
    DWORD needed = 0;
    if (!::EnumProcessModules(process.get(), &module, sizeof(module), &needed)) {
        return {};
    }
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameExW(process.get(), module, path, MAX_PATH);
    // A failed read has length 0 and gives an empty string, which makes isShellProcess fall back
    // to the snapshot name.
    return std::wstring(path, length);
}

bool isShellProcess(const std::wstring& imagePath, const std::wstring& snapshotName, const std::wstring& shell)
{
    // The snapshot name counts only when there is no path. An explorer.exe run from another
    // folder, such as "D:\tools\explorer.exe", therefore does not match: its full path equals
    // neither the shell's path nor the bare name.
    const std::wstring& name = imagePath.empty() ? snapshotName : imagePath;
    return name == shell || name == kShellExe;
}

// On success the caller owns the token and must close it.
int getShellToken(HANDLE* token)
{
    const std::wstring shell = shellPath();
    // A failed snapshot is INVALID_HANDLE_VALUE, whereas OpenProcess below reports failure with
    // null, so the two kinds of handle need different tests.
    const utility::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return static_cast<int>(::GetLastError());
    }
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    if (!::Process32FirstW(snapshot.get(), &entry)) {
        return static_cast<int>(::GetLastError());
    }
    do {
        const utility::ScopedHandle process(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID));
        // In a do-while loop, continue jumps to the condition, so Process32NextW still moves on to
        // the next entry. Processes that do not open are passed over in the same way and do not
        // end the search.
        if (!process || !isShellProcess(getProcessImagePath(entry.th32ProcessID), entry.szExeFile, shell)) {
            continue;
        }
        utility::ScopedHandle processToken;
        if (!::OpenProcessToken(process.get(), TOKEN_DUPLICATE, processToken.put())) {
            return static_cast<int>(::GetLastError());
        }
        // CreateProcessWithTokenW needs a primary token, so the shell's token is duplicated as
        // one; TOKEN_DUPLICATE is the right this requires on the source. The first matching
        // process decides the result, even when its token cannot be had.
        if (!::DuplicateTokenEx(processToken.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                                token)) {
            return static_cast<int>(::GetLastError());
        }
        return 0;
    } while (::Process32NextW(snapshot.get(), &entry));
    return 2;
}

int createProcessAsShellUser(const std::wstring& program, const wchar_t* arguments)
{
    // The quotes keep a program path with spaces in one piece, because no separate application
    // name is passed below and the system takes the program from the start of this line. Null
    // arguments count as empty.
    std::wstring commandLine = L"\"" + program + L"\" " + (arguments != nullptr ? arguments : L"");
    if (commandLine.size() > kTokenCommandLineMaxChars) {
        WRITE_LOG(L"command line of %d characters is too long", static_cast<int>(commandLine.size()));
        return -1;
    }
    utility::ScopedHandle token;
    if (getShellToken(token.put()) != 0 || !token) {
        return -1;
    }
    // The function is looked up at run time, and a system without it gets -1 here, which lets the
    // caller fall back.
    const auto createWithToken = utility::findModuleFunction<CreateProcessWithTokenFunction>(
        ::GetModuleHandleW(L"advapi32.dll"), "CreateProcessWithTokenW");
    if (createWithToken == nullptr) {
        return -1;
    }
    // The API may write into the command line, so it gets its own terminated, mutable copy.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created = {};
    if (!createWithToken(token.get(), LOGON_WITH_PROFILE, nullptr, writable.data(), 0, nullptr, nullptr, &startup,
                         &created)) {
        return -1;
    }
    ::CloseHandle(created.hThread);
    ::CloseHandle(created.hProcess);
    return 0;
}

namespace engine {

std::wstring emulatorGameArguments(const std::wstring& gameId, const std::wstring& package)
{
    // The game id wins when both are set. With an id of 42 and no package the result is
    // "downloadgameid=42|package=".
    if (!gameId.empty()) {
        return L"downloadgameid=" + gameId + L"|package=" + package;
    }
    if (!package.empty()) {
        return L"downloadpackage=" + package + L"|package=" + package;
    }
    return {};
}

std::wstring emulatorProgram(const std::wstring& installPath)
{
    std::wstring program = installPath;
    // Either kind of slash at the end is accepted, so "C:\hx" and "C:\hx\" name the same program.
    // An empty path gives the bare "hxplayer.exe".
    if (!program.empty() && program.back() != L'\\' && program.back() != L'/') {
        program += L'\\';
    }
    return program + L"hxplayer.exe";
}

namespace {

class SystemEmulatorStarter : public IEmulatorStarter {
public:
    bool windows8OrLater() override { return isWindows8OrLater(); }
    int startAsShellUser(const std::wstring& program, const std::wstring& arguments) override
    {
        return createProcessAsShellUser(program, arguments.c_str());
    }
    void startElevated(const std::wstring& program, const std::wstring& arguments) override
    {
        utility::process::shell(program, arguments, true, false);
    }
};

}  // namespace

IEmulatorStarter& systemEmulatorStarter()
{
    // Created on the first call and kept until the program ends; callers hold a reference and do
    // not own it.
    static SystemEmulatorStarter starter;
    return starter;
}

EmulatorStartRoute startEmulator(const std::wstring& program, const std::wstring& arguments,
                                 IEmulatorStarter& starter)
{
    if (!starter.windows8OrLater()) {
        starter.startElevated(program, arguments);
        return EmulatorStartRoute::kElevated;
    }
    WRITE_LOG(L"runPlayer no amdin %s", arguments.c_str());
    // A failed token start falls through to the elevated one, so the user still gets the emulator,
    // with more rights than intended. The elevated start reports nothing back, so the returned
    // route tells which way was taken, not that the emulator runs.
    if (starter.startAsShellUser(program, arguments) == 0) {
        return EmulatorStartRoute::kShellUser;
    }
    WRITE_LOG(L"runPlayer no amdin error %d", static_cast<int>(::GetLastError()));
    starter.startElevated(program, arguments);
    return EmulatorStartRoute::kElevatedFallback;
}

}  // namespace engine
