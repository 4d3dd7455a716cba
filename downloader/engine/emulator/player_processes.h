#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The emulator's programs, found by executable name in a process snapshot
// (exact, case-sensitive names) and ended before an install.
namespace engine {

using ProcessMap = std::map<std::wstring, DWORD>;

constexpr wchar_t kPlayerExe[] = L"hxplayer.exe";
constexpr wchar_t kMultiPlayerExe[] = L"hxmultiplayer.exe";
constexpr wchar_t kMultiPlayerExExe[] = L"hxmultiplayerex.exe";
constexpr wchar_t kFaultSendExe[] = L"faultsend.exe";

// The emulator or its extended multi-instance manager runs; the plain
// manager does not count (it may stay open during an install).
bool isMainExeRunning(const ProcessMap& running);

// What the user's "end them" ends: the emulator and the extended manager.
std::vector<std::wstring> mainExesToKill(const ProcessMap& running);

// What an install ends first, in this order: the emulator, both managers and
// the crash reporter.
std::vector<std::wstring> playersToKillBeforeInstall(const ProcessMap& running);

// "/F /IM <name> /T": taskkill's parameters for one program and its children.
std::wstring taskkillParameters(const std::wstring& name);

}  // namespace engine

namespace engine {

// How long one taskkill may take; a kill that fails or outlasts it is let be.
constexpr DWORD kKillWaitMs = 2000;

// utility::process::execute's shape: file, parameters, shown, wait.
using CommandRunner = std::function<bool(const std::wstring& file, const std::wstring& parameters, bool show,
                                         DWORD timeoutMs)>;

// taskkill, hidden, for each program and its children, in order. (Wine's
// taskkill knows no /T, so tests give their own runner.)
void killPrograms(const std::vector<std::wstring>& names, const CommandRunner& run);

// The emulator and the extended manager, when running (the user chose to
// end them); logs "<name> running" for each.
void killMainExes();

// Every emulator program that runs, before an install.
void killRunningPlayers();

}  // namespace engine
