/*
 * Decides which folder the emulator is installed into. Candidates are tried in turn, each only
 * while the path is still empty: the path passed in, the registry value, the folder of the desktop
 * shortcut's target, and finally a sub-folder on the best drive. The helpers report failure as an
 * empty string, which simply moves the search on to the next candidate.
 */
#include "downloader/engine/model/hx_downloader_model_install_path.h"

#include "utility/disk/disk_drives.h"
#include "utility/log/log.h"
#include "utility/system/scoped_com.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile.h"
#include "utility/files/ufile_path.h"

#include <windows.h>
#include <shlobj.h>

namespace engine {
namespace {

constexpr char kLogFunction[] = "HXDownloaderModel::_calcInstallPath";
// The value is read into a buffer of this many bytes.
constexpr DWORD kInstallDirBytes = 2048;

}  // namespace

std::wstring readInstallDir(const std::wstring& key)
{
    utility::ScopedRegKey opened;
    if (::RegCreateKeyW(HKEY_CURRENT_USER, key.c_str(), opened.put()) != ERROR_SUCCESS) {
        return {};
    }
    // One character more than the value may fill, so that a value stored
    // without its terminator still ends inside the buffer.
    wchar_t buffer[kInstallDirBytes / sizeof(wchar_t) + 1] = {};
    // The size passed in leaves out the spare character: 2048 bytes are 1024 characters in a
    // buffer of 1025. A longer value makes the query fail and counts as absent.
    DWORD bytes = kInstallDirBytes;
    if (::RegQueryValueExW(opened.get(), L"InstallDir", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                           &bytes) != ERROR_SUCCESS) {
        return {};
    }
    return buffer;
}

std::wstring desktopDirectory()
{
    utility::ScopedItemIdList desktop;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, desktop.put()))) {
        return {};
    }
    wchar_t path[MAX_PATH] = {};
    return ::SHGetPathFromIDListW(desktop.get(), path) ? std::wstring(path) : std::wstring();
}

void chooseInstallPath(InstallPathChoice& choice, const InstallPathInputs& inputs)
{
    if (choice.installPath.empty()) {
        choice.installPath = readInstallDir(inputs.registryKey);
        common::writeLog(kLogFunction, __LINE__, L"read from reg: path is %s", choice.installPath.c_str());
    }
    // A path passed in or read from the registry counts only if the player is really there.
    // Clearing it opens the way for the shortcut.
    if (!choice.installPath.empty() && !utility::ufile::isExist(choice.installPath + L"\\hxplayer.exe")) {
        common::writeLog(kLogFunction, __LINE__, L"%s is not exist player", choice.installPath.c_str());
        choice.installPath.clear();
    }
    if (choice.installPath.empty() && !inputs.desktopFolder.empty()) {
        std::wstring target;
        if (!inputs.shortcutName.empty() && inputs.resolveShortcut) {
            target = inputs.resolveShortcut(inputs.desktopFolder + L"\\" + inputs.shortcutName);
        }
        if (!target.empty() && utility::ufile::isExist(target)) {
            // The shortcut points at a file, so its folder is taken: "D:\\Play\\hxplayer.exe"
            // gives "D:\\Play".
            choice.installPath = utility::ufile::getDirectory(target);
        }
        common::writeLog(kLogFunction, __LINE__, L"read player path from shortcut %s", choice.installPath.c_str());
    }

    // Copied before the fallback below fills installPath; taken later, it would report an earlier
    // install on a machine that has none.
    choice.foundPlayerPath = choice.installPath;
    bool ssd = false;
    // The best drive is looked up even when an earlier install was found, because the default path
    // needs it either way. The ssd flag therefore describes this drive, which may differ from the
    // one holding the install.
    const std::wstring bestRoot = helper::disk::getBestDrive(ssd, *inputs.probe);
    choice.ssd = ssd;
    if (!choice.installPath.empty()) {
        choice.existingInstall = utility::ufile::isExist(choice.installPath + L"\\vms\\");
        choice.defaultInstallPath = bestRoot;
    } else {
        choice.existingInstall = false;
        // Root and sub-folder are joined as they are, so any separator between them must come with
        // one of the two.
        choice.installPath = bestRoot + inputs.installSubFolder;
        common::writeLog(kLogFunction, __LINE__, L"get install path from MaxFreeSpace: %s",
                         choice.installPath.c_str());
        choice.defaultInstallPath = choice.installPath;
    }
}

}  // namespace engine
