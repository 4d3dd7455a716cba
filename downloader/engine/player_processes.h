#pragma once

#include <windows.h>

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
