#pragma once

#include "utility/disk/storage_probe.h"

#include <functional>
#include <string>

// Where the emulator goes: the folder of an earlier install (registry value,
// else the desktop shortcut's target), else a product folder on the best
// drive.
namespace engine {

// "InstallDir" of the key below HKEY_CURRENT_USER (the key is created when
// missing); empty when the value is absent.
std::wstring readInstallDir(const std::wstring& key);

// The current user's desktop folder; empty when the shell cannot say.
std::wstring desktopDirectory();

struct InstallPathInputs {
    std::wstring registryKey;        // the installed edition's key
    std::wstring desktopFolder;      // empty when unknown
    std::wstring shortcutName;       // empty: this edition has no shortcut
    std::wstring installSubFolder;   // appended to a drive root
    // The target of a .lnk file; empty when it cannot be resolved.
    std::function<std::wstring(const std::wstring& linkPath)> resolveShortcut;
    const helper::disk::IStorageProbe* probe = &helper::disk::systemStorageProbe();
};

struct InstallPathChoice {
    std::wstring installPath;          // in: the path known so far (may be empty)
    std::wstring foundPlayerPath;      // the earlier install, empty when none
    std::wstring defaultInstallPath;
    bool existingInstall = false;      // installPath + "\\vms\\" exists
    bool ssd = false;                  // of the drive chosen for the default path
};

// Fills the choice; installPath is never left empty.
void chooseInstallPath(InstallPathChoice& choice, const InstallPathInputs& inputs);

}  // namespace engine
