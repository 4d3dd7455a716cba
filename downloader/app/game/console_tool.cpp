/*
 * Builds the console tool's path and command lines, runs it and sorts the end of the wait into one
 * result. The process and an optional stop event are waited for together, and whichever comes
 * first, or the timeout, decides the result. Nothing here ends the tool, so after a stop or a
 * timeout it keeps running.
 */
#include "downloader/app/game/console_tool.h"

#include "downloader/app/game/game_package_names.h"
#include "utility/log/log.h"
#include "utility/process/process_launch.h"

namespace game {

std::wstring consoleToolPath(const std::wstring& installPath)
{
    return joinInstallPath(installPath, L"hxconsole.exe");
}

std::wstring resolutionArguments(const std::wstring& resolution)
{
    // The text goes in unquoted, so a blank in it would begin another argument; the form
    // isSafeResolution accepts has none.
    return L"modify --index 0 --resolution " + resolution;
}

std::wstring installArguments(const std::wstring& packageFile)
{
    // The quotation marks keep a path with blanks together as one argument; the path itself must
    // contain none.
    return L"installapk --index 0 --filename \"" + packageFile + L"\" --wait --hide";
}

ConsoleRunResult runConsoleTool(const std::wstring& tool, const std::wstring& arguments, DWORD waitMs,
                                HANDLE stopEvent, DWORD* exitCode)
{
    const utility::ScopedHandle process = utility::process::create(tool, arguments, false);
    if (!process) {
        return ConsoleRunResult::kNotStarted;
    }
    // The process comes first because the lowest signalled index is reported: a tool that has
    // ended counts as ended even if the stop event is set too.
    const HANDLE waitedFor[] = {process.get(), stopEvent};
    // Without a stop event the count is 1, which keeps the null handle out of the wait.
    switch (::WaitForMultipleObjects(stopEvent != nullptr ? 2 : 1, waitedFor, FALSE, waitMs)) {
    case WAIT_OBJECT_0: {
        // Preset to a nonzero value, so an exit code that can't be read counts as a failure.
        DWORD code = static_cast<DWORD>(-1);
        ::GetExitCodeProcess(process.get(), &code);
        WRITE_LOG(L"console tool exitcode = %d", static_cast<int>(code));
        if (exitCode != nullptr) {
            *exitCode = code;
        }
        return code == 0 ? ConsoleRunResult::kSucceeded : ConsoleRunResult::kFailed;
    }
    case WAIT_OBJECT_0 + 1:
        WRITE_LOG(L"console tool wait stopped");
        return ConsoleRunResult::kStopped;
    case WAIT_TIMEOUT:
        WRITE_LOG(L"console tool timeout");
        return ConsoleRunResult::kTimedOut;
    default:
        WRITE_LOG(L"console tool wait failed, lastError = %d", static_cast<int>(::GetLastError()));
        return ConsoleRunResult::kWaitFailed;
    }
}

const wchar_t* consoleRunResultName(ConsoleRunResult result)
{
    switch (result) {
    case ConsoleRunResult::kSucceeded: return L"succeeded";
    case ConsoleRunResult::kFailed: return L"failed";
    case ConsoleRunResult::kNotStarted: return L"not started";
    case ConsoleRunResult::kTimedOut: return L"timed out";
    case ConsoleRunResult::kStopped: return L"stopped";
    case ConsoleRunResult::kWaitFailed: return L"wait failed";
    }
    return L"unknown";
}

}  // namespace game
