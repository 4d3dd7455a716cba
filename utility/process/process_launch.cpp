/*
 * Starts programs in two ways: through the shell, which can ask for elevation, or directly with
 * CreateProcessW, which yields a process handle. The direct way builds a quoted command line and
 * returns an owned handle, and execute() builds on it to wait for the exit code. Failures are
 * logged and reported as false or an empty handle.
 */
#include "utility/process/process_launch.h"

#include <shellapi.h>

#include <vector>

#include "utility/log/log.h"
#include "utility/system/usystem_version.h"

namespace utility::process {

namespace {

// ShellExecuteW's results up to 32 are error codes.
constexpr INT_PTR kLastShellError = 32;

int showState(bool show)
{
    return show ? SW_SHOW : SW_HIDE;
}

}  // namespace

const wchar_t* shellVerb(bool runas, bool vistaOrLater)
{
    return runas && vistaOrLater ? L"runas" : L"open";
}

// The quotes keep a path with spaces in one piece: C:\a b\c.exe with -x becomes "C:\a b\c.exe" -x.
// Parameters are added as they are, so the caller quotes them where needed.
std::wstring quotedCommandLine(const std::wstring& file, const std::wstring& parameters)
{
    std::wstring commandLine = L"\"" + file + L"\"";
    if (!parameters.empty()) {
        commandLine += L" " + parameters;
    }
    return commandLine;
}

bool shell(const std::wstring& file, const std::wstring& parameters, bool runas, bool show)
{
    WRITE_LOG(L"shell filename = [%s], param = [%s], runas = %d, show = %d", file.c_str(), parameters.c_str(),
              runas ? 1 : 0, show ? 1 : 0);
    const wchar_t* verb = shellVerb(runas, usystem::isVistaOrLater());
    // The returned HINSTANCE is only a number to compare, not a module handle.
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, verb, file.c_str(), parameters.c_str(), nullptr, showState(show)));
    // Read before the next log call, which could change the thread's last error.
    const DWORD error = ::GetLastError();
    WRITE_LOG(L"shellEx ret . lastError = %d", static_cast<int>(error));
    if (result > kLastShellError) {
        return true;
    }
    WRITE_LOG(L"shellEx failed!!! lastError = %d", static_cast<int>(error));
    return false;
}

ScopedHandle create(const std::wstring& file, const std::wstring& parameters, bool show, DWORD* processId)
{
    WRITE_LOG(L"createProcess filename = [%s], param = [%s], show = %d", file.c_str(), parameters.c_str(),
              show ? 1 : 0);
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    const std::wstring text = quotedCommandLine(file, parameters);
    std::vector<wchar_t> commandLine(text.begin(), text.end());
    commandLine.push_back(L'\0');

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // Without this flag wShowWindow is ignored.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showState(show));
    PROCESS_INFORMATION info = {};
    // With no application name given, the program is taken from the first, quoted part of the
    // command line.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                          nullptr, &startup, &info)) {
        WRITE_LOG(L"createProcess failed!!! lastError = %d", static_cast<int>(::GetLastError()));
        return ScopedHandle();
    }
    ::CloseHandle(info.hThread);
    if (processId != nullptr) {
        *processId = info.dwProcessId;
    }
    // The caller owns the process handle; closing it does not end the process.
    return ScopedHandle(info.hProcess);
}

bool execute(const std::wstring& file, const std::wstring& parameters, bool show, DWORD timeoutMs)
{
    const ScopedHandle process = create(file, parameters, show);
    if (!process) {
        WRITE_LOG(L"execute failed!!! last error = %d", static_cast<int>(::GetLastError()));
        return false;
    }
    // Zero means do not wait: true then says only that the process started.
    if (timeoutMs == 0) {
        return true;
    }
    switch (::WaitForSingleObject(process.get(), timeoutMs)) {
    case WAIT_OBJECT_0: {
        // Stays non-zero if the exit code cannot be read, so that case counts as a failure.
        DWORD exitCode = static_cast<DWORD>(-1);
        ::GetExitCodeProcess(process.get(), &exitCode);
        WRITE_LOG(L"execute exitcode = %d lastError = %d", static_cast<int>(exitCode),
                  static_cast<int>(::GetLastError()));
        return exitCode == 0;
    }
    // The process is not ended here; it keeps running after the false result.
    case WAIT_TIMEOUT:
        WRITE_LOG(L"execute timeout!!!");
        return false;
    default:
        WRITE_LOG(L"execute failed!!! lastError = %d", static_cast<int>(::GetLastError()));
        return false;
    }
}

}  // namespace utility::process
