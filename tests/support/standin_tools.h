#pragma once

// The stand-in emulator (hxplayer.exe) and console tool (hxconsole.exe) that
// the stand-in product installer puts into an install folder
// (tools/installer_standin), taken straight from the build for tests that
// need an installed emulator without running the installer.

#include <string>
#include <vector>

namespace test_support {

// Copies both programs into the folder (which must exist); false, with a
// failure of the calling test saying what to build, when one is missing.
bool placeStandinTools(const std::wstring& installFolder);

// The console tool's record in the folder: one raw command line per entry,
// in the order the tool was run; empty when it never ran.
std::vector<std::wstring> consoleToolCommands(const std::wstring& installFolder);

// The emulator's record in the folder: one raw command line per start.
std::vector<std::wstring> emulatorStarts(const std::wstring& installFolder);

// Lets console tools that hang on request in the folder go on, and waits
// until none runs from the folder any more (ending those that do not end).
void releaseConsoleTools(const std::wstring& installFolder);

}  // namespace test_support
