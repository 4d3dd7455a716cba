#pragma once

#include <windows.h>

#include <string>

// Starting the installed emulator as the ordinary desktop user although the
// installer itself runs elevated: with a token duplicated from the desktop
// shell's process, else through an elevated shell start.

// True when GetVersionExW reports at least 6.2 (major and minor tested
// separately; without a supported-OS list later systems report 6.2).
bool isWindows8OrLater();
bool isVersion8OrLater(DWORD major, DWORD minor);

// A primary token (all access) duplicated from the first desktop shell
// process: 0 with the token, 2 when no shell process was found, else the
// error of the snapshot.
int getShellToken(HANDLE* token);

// The process's main module path; empty when the process does not open.
std::wstring getProcessImagePath(DWORD processId);

// The shell is the process whose image path is the Windows folder's
// explorer.exe, or, when the path cannot be read, whose snapshot name is
// "explorer.exe" (case-sensitive).
bool isShellProcess(const std::wstring& imagePath, const std::wstring& snapshotName, const std::wstring& shellPath);

// CreateProcessWithTokenW's command line holds at most this many characters;
// a longer one is refused rather than cut (a cut argument would open
// another game).
constexpr size_t kTokenCommandLineMaxChars = 1022;

// "\"program\" " + arguments, started with the shell's token: 0 started, -1 not.
int createProcessAsShellUser(const std::wstring& program, const wchar_t* arguments);

namespace engine {

// The emulator's start arguments for the game the installer was made for:
// "downloadgameid=<id>|package=<p>" with a game id, else
// "downloadpackage=<p>|package=<p>" with a package, else empty.
std::wstring emulatorGameArguments(const std::wstring& gameId, const std::wstring& package);

// The install path joined with "hxplayer.exe".
std::wstring emulatorProgram(const std::wstring& installPath);

// The platform calls behind an emulator start; tests replace them, since
// Wine has no separate elevation to drop.
class IEmulatorStarter {
public:
    virtual bool windows8OrLater() = 0;
    // createProcessAsShellUser's result.
    virtual int startAsShellUser(const std::wstring& program, const std::wstring& arguments) = 0;
    // An elevated, hidden shell start.
    virtual void startElevated(const std::wstring& program, const std::wstring& arguments) = 0;

protected:
    ~IEmulatorStarter() = default;
};

// The real calls: isWindows8OrLater, createProcessAsShellUser and an
// elevated, hidden utility::process::shell.
IEmulatorStarter& systemEmulatorStarter();

enum class EmulatorStartRoute {
    kShellUser,         // started with the shell's token
    kElevatedFallback,  // the token start failed
    kElevated,          // older systems
};

// Chooses the route and starts the emulator; logs each step.
EmulatorStartRoute startEmulator(const std::wstring& program, const std::wstring& arguments,
                                 IEmulatorStarter& starter);

}  // namespace engine
