#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Running the downloaded product installer silently and waiting for it.
namespace engine {

// The installer gets ten minutes; after that the engine stops waiting and
// lets the installer's own window messages decide (the process runs on).
constexpr DWORD kInstallerWaitMs = 600000;

// Results of a run, as the install-failed callback receives them.
enum InstallerRunResult : int {
    kInstallerEnded = 1,        // ended (or the wait ended in an unexpected way)
    kInstallerNotCreated = -1,
    kInstallerTimedOut = -2,    // 254 as a byte
    kInstallerWaitFailed = -3,  // 253 as a byte
    kInstallerWaitStopped = -4, // the engine quits: it stopped waiting, the installer runs on
};

// Receives the failure reasons of a run ("runerror_<error>", "runerror_unknow1",
// "runerror_unknow2"); async: the report may finish in the background.
using InstallFailReporter = std::function<void(const std::wstring& reason, bool async)>;

// One command-line argument in double quotes that both the C run-time's
// splitting and a raw "quote to quote" reader read back as the same folder:
// trailing separators are dropped (a backslash before the closing quote
// would escape it for the run-time and swallow the rest of the line), and a
// drive root becomes "X:\." so that it stays the root.
std::wstring quoteFolderArgument(const std::wstring& folder);

// "-silence -downloader -openid=<id>[ -language=<code>] -path=<quoted folder>";
// the language goes in only when set.
std::wstring buildInstallerArguments(const std::wstring& openId, const std::wstring& language,
                                     const std::wstring& installPath);

// Starts the installer shown in a new console and waits up to waitMs for it,
// or until stopEvent (when given) is signalled. started (when given) runs
// once the process exists, before the wait, or once its creation failed.
// Failures to start or to wait go to report; a time-out or a stop does not
// (the installer's messages decide that outcome).
int runInstaller(const std::wstring& installer, const std::wstring& arguments, DWORD waitMs,
                 const InstallFailReporter& report, HANDLE stopEvent = nullptr,
                 const std::function<void()>& started = {});

}  // namespace engine

// runInstaller with the ten-minute wait, reporting through reportInstallFail.
int install_player(const std::wstring& installer, const std::wstring& arguments);
