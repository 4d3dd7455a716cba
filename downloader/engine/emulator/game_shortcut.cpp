/*
 * Puts a desktop shortcut for the installed game in place and records its name in the emulator's
 * data.ini. The name is checked first, then its icon in the data folder; only after that is COM
 * set up, the link created through the given function and the entry written. The shorter overload
 * supplies the real creator.
 */
#include "downloader/engine/emulator/game_shortcut.h"

#include "downloader/engine/install/emulator_data_files.h"
#include "downloader/engine/emulator/emulator_start.h"
#include "utility/disk/desktop_shortcut.h"
#include "utility/log/log.h"
#include "utility/files/file_name_check.h"
#include "utility/files/path_confinement.h"
#include "utility/files/ufile.h"

#include <windows.h>
#include <objbase.h>

namespace engine {
namespace {

// COM for the calling thread when it has none; a thread that already has an
// apartment of the other kind keeps it (the call fails harmlessly).
class ComForCall {
public:
    // An S_FALSE answer, COM already initialised in the same mode, also counts as success and
    // needs its own CoUninitialize. A refused call must not be balanced, or the apartment set up
    // elsewhere on this thread could be closed.
    ComForCall() : initialized_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComForCall()
    {
        if (initialized_) {
            ::CoUninitialize();
        }
    }
    ComForCall(const ComForCall&) = delete;
    ComForCall& operator=(const ComForCall&) = delete;

private:
    bool initialized_;
};

}  // namespace

bool createGameShortcut(const std::wstring& installPath, const std::wstring& shortcutName,
                        const std::wstring& runApp, const ShortcutCreator& create)
{
    // The name becomes part of the icon's path, so it is checked before any path is built from it.
    if (shortcutName.empty() || !utility::ufile::acceptFileNameComponent(shortcutName, L"shortcut name")) {
        return false;
    }
    const std::wstring dataFolder = dataFolderOf(installPath);
    const std::wstring icon = dataFolder + shortcutName + L".ico";
    // The joined path must also stay inside the data folder, and this is tested before the disk is
    // asked about the file.
    if (!utility::ufile::confinePathToFolder(icon, dataFolder, L"shortcut icon") || !utility::ufile::isExist(icon)) {
        return false;
    }
    // Must live until the creator has returned, since its destructor ends COM for this call.
    const ComForCall com;
    WRITE_LOG(L"start create shortcut");
    create(shortcutName, icon, installPath, emulatorProgram(installPath), L"package=" + runApp);
    writeIniEntries(dataFolder + L"data.ini", {IniEntry::narrowValue(L"shortcut", shortcutName)});
    return true;
}

bool createGameShortcut(const std::wstring& installPath, const std::wstring& shortcutName,
                        const std::wstring& runApp)
{
    return createGameShortcut(installPath, shortcutName, runApp, helper::disk::createShortcut);
}

}  // namespace engine
