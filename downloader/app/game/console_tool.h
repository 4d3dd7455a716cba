#pragma once

#include <windows.h>

#include <string>

// The emulator's console tool (hxconsole.exe in the install folder): the two
// command lines the installer gives it and a run that waits for it hidden.
namespace game {

// Each package install is waited for this long; a run that takes longer is
// abandoned (the tool runs on) and the next game goes ahead.
constexpr DWORD kConsoleInstallWaitMs = 120000;

// The install path joined with "hxconsole.exe".
std::wstring consoleToolPath(const std::wstring& installPath);

// "modify --index 0 --resolution " + the resolution.
std::wstring resolutionArguments(const std::wstring& resolution);

// "installapk --index 0 --filename \"" + the package file + "\" --wait --hide".
std::wstring installArguments(const std::wstring& packageFile);

enum class ConsoleRunResult {
    kSucceeded,   // ended with exit code 0
    kFailed,      // ended with another exit code
    kNotStarted,
    kTimedOut,    // still running after the wait
    kStopped,     // the stop event came first; the tool runs on
    kWaitFailed,
};

// Starts the tool hidden with the arguments and waits up to waitMs (INFINITE
// without limit) for it to end, or until stopEvent (when not null) is
// signalled. The exit code goes to exitCode when the tool ended.
ConsoleRunResult runConsoleTool(const std::wstring& tool, const std::wstring& arguments, DWORD waitMs,
                                HANDLE stopEvent, DWORD* exitCode = nullptr);

// The result's name for log lines.
const wchar_t* consoleRunResultName(ConsoleRunResult result);

}  // namespace game
