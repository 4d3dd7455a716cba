#pragma once

#include <string>

// Shell-link (.lnk) files: the desktop shortcut of an installed program.
// COM must be initialised on the calling thread.
namespace helper::disk {

struct ShellLinkFields {
    std::wstring targetPath;
    std::wstring arguments;       // left unset when empty
    std::wstring workingFolder;
    std::wstring iconPath;        // icon index 0
};

enum class ShellLinkResult {
    kSaved,
    kNoShellLink,     // the shell-link object could not be created
    kNoPersistFile,   // it could not be saved through IPersistFile
    kSaveFailed,
};

// Writes (or overwrites) the shell link at linkPath.
ShellLinkResult writeShellLink(const std::wstring& linkPath, const ShellLinkFields& fields);

// Creates "<desktop>\<linkName>.lnk" on the current user's desktop folder,
// replacing a shortcut of that name; a name that would put the link outside
// the desktop folder writes nothing. Set-up failures are logged; the caller
// is not told whether the link was written.
void createShortcut(const std::wstring& linkName, const std::wstring& iconPath,
                    const std::wstring& workingFolder, const std::wstring& targetPath,
                    const std::wstring& arguments);

}  // namespace helper::disk
