/*
 * Builds the installer's command line, starts the process and translates the way the wait ends
 * into an InstallerRunResult. buildInstallerArguments prepares the arguments with
 * quoteFolderArgument; runInstaller takes them ready-made and passes failures to the report
 * callback. install_player is the same run with a fixed wait and reporter and no stop event.
 */
#include "downloader/engine/install/installer_run.h"

#include "downloader/engine/report/log_upload.h"
#include "utility/log/log.h"
#include "utility/process/process_launch.h"
#include "utility/scoped_resource.h"

#include <vector>

namespace engine {

std::wstring quoteFolderArgument(const std::wstring& folder)
{
    std::wstring trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == L'\\' || trimmed.back() == L'/')) {
        trimmed.pop_back();
    }
    // "D:\" is trimmed to "D:" and, being shorter than the input, becomes "D:\."; a plain "D:"
    // lost no separator and stays as given.
    const bool driveRoot = trimmed.size() == 2 && trimmed[1] == L':' && trimmed.size() < folder.size();
    if (driveRoot) {
        // "X:" alone names the drive's current folder, not its root.
        trimmed += L"\\.";
    }
    return L"\"" + trimmed + L"\"";
}

std::wstring buildInstallerArguments(const std::wstring& openId, const std::wstring& language,
                                     const std::wstring& installPath)
{
    std::wstring arguments = L"-silence -downloader -openid=" + openId;
    if (!language.empty()) {
        arguments += L" -language=" + language;
    }
    arguments += L" -path=" + quoteFolderArgument(installPath);
    return arguments;
}

int runInstaller(const std::wstring& installer, const std::wstring& arguments, DWORD waitMs,
                 const InstallFailReporter& report, HANDLE stopEvent, const std::function<void()>& started)
{
    const std::wstring commandLine = utility::process::quotedCommandLine(installer, arguments);
    // CreateProcessW may write into the command line.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    // CreateProcessW reads up to a terminating null, which the copied range does not include.
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION created = {};
    const bool createdOk = ::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                                            nullptr, nullptr, &startup, &created) != FALSE;
    // Read before started runs, since that callback may make calls that change the last error.
    const DWORD createError = ::GetLastError();
    if (started) {
        started();
    }
    if (!createdOk) {
        ::SetLastError(createError);
        const std::wstring reason = L"runerror_" + std::to_wstring(::GetLastError());
        report(reason, true);
        WRITE_LOG(L"install player error : %s", reason.c_str());
        return kInstallerNotCreated;
    }
    // Closing these handles does not end the installer, which runs on after a time-out or a stop.
    const utility::ScopedHandle process(created.hProcess);
    ::CloseHandle(created.hThread);
    WRITE_LOG(L"install player wait");
    const HANDLE waitedFor[] = {process.get(), stopEvent};
    // Without a stop event the count is 1, so the null entry is not waited on. If both are
    // signalled, the lower index wins and the run counts as ended.
    switch (::WaitForMultipleObjects(stopEvent != nullptr ? 2 : 1, waitedFor, FALSE, waitMs)) {
    case WAIT_OBJECT_0:
        WRITE_LOG(L"install player complete");
        // Tells only that the process ended; its exit code is not read.
        return kInstallerEnded;
    case WAIT_OBJECT_0 + 1:
        WRITE_LOG(L"install player wait stopped");
        return kInstallerWaitStopped;
    case WAIT_TIMEOUT:
        WRITE_LOG(L"install player timeout");
        return kInstallerTimedOut;
    case WAIT_FAILED:
        report(L"runerror_unknow1", true);
        WRITE_LOG(L"install player failed");
        return kInstallerWaitFailed;
    default:
        report(L"runerror_unknow2", true);
        WRITE_LOG(L"install player unknow error");
        return kInstallerEnded;
    }
}

}  // namespace engine

int install_player(const std::wstring& installer, const std::wstring& arguments)
{
    return engine::runInstaller(installer, arguments, engine::kInstallerWaitMs, engine::reportInstallFail);
}
