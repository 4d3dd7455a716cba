#pragma once

#include <functional>
#include <string>

// The desktop shortcut of the game installed with the emulator.
namespace engine {

// helper::disk::createShortcut's parameters: link name, icon, working
// folder, target, arguments.
using ShortcutCreator = std::function<void(const std::wstring&, const std::wstring&, const std::wstring&,
                                           const std::wstring&, const std::wstring&)>;

// When a shortcut name is set and the data folder holds its ".ico" (the
// icon download succeeded): the shortcut "<name>" on the desktop starting
// the emulator with "package=<runApp>", and "shortcut" = the name (UTF-8
// through the ANSI code page) in "data.ini". True when it was made.
// A name that fails the file-name check makes nothing.
// Initialises COM (multi-threaded) for the call unless the thread has it.
bool createGameShortcut(const std::wstring& installPath, const std::wstring& shortcutName,
                        const std::wstring& runApp, const ShortcutCreator& create);

// The same with helper::disk::createShortcut.
bool createGameShortcut(const std::wstring& installPath, const std::wstring& shortcutName,
                        const std::wstring& runApp);

}  // namespace engine
