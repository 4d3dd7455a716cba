/*
 * Creates shell links through the shell's COM object and places one on the user's desktop.
 * createShortcut finds the desktop folder, builds the link path, checks that it stays inside that
 * folder and hands over to writeShellLink. Both helpers report the step that failed as an enum
 * value, and createShortcut turns that value into a log line.
 */
#include "utility/disk/desktop_shortcut.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "utility/files/path_confinement.h"
#include "utility/log/log.h"
#include "utility/system/scoped_com.h"

namespace helper::disk {
namespace {

// The two failures stay apart so that createShortcut can log which lookup step went wrong.
enum class DesktopLookup { kFound, kNoItemList, kNoPath };

DesktopLookup desktopFolderPath(std::wstring& path)
{
    utility::ScopedItemIdList folder;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, folder.put()))) {
        return DesktopLookup::kNoItemList;
    }
    // SHGetPathFromIDListW is not told the buffer's length and expects room for at least MAX_PATH
    // characters.
    wchar_t buffer[MAX_PATH] = {};
    if (!::SHGetPathFromIDListW(folder.get(), buffer)) {
        return DesktopLookup::kNoPath;
    }
    path = buffer;
    return DesktopLookup::kFound;
}

}  // namespace

ShellLinkResult writeShellLink(const std::wstring& linkPath, const ShellLinkFields& fields)
{
    utility::ScopedComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.put())))) {
        return ShellLinkResult::kNoShellLink;
    }
    // A second interface on the same object: the fields are set through link, and file then saves
    // what link holds.
    utility::ScopedComPtr<IPersistFile> file;
    if (FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put())))) {
        return ShellLinkResult::kNoPersistFile;
    }
    // The fields have to be set before Save, which writes the object as it stands at that moment.
    link.get()->SetWorkingDirectory(fields.workingFolder.c_str());
    link.get()->SetPath(fields.targetPath.c_str());
    if (!fields.arguments.empty()) {
        link.get()->SetArguments(fields.arguments.c_str());
    }
    link.get()->SetIconLocation(fields.iconPath.c_str(), 0);
    // TRUE: the saved file becomes the object's current file.
    if (FAILED(file.get()->Save(linkPath.c_str(), TRUE))) {
        return ShellLinkResult::kSaveFailed;
    }
    return ShellLinkResult::kSaved;
}

void createShortcut(const std::wstring& linkName, const std::wstring& iconPath,
                    const std::wstring& workingFolder, const std::wstring& targetPath,
                    const std::wstring& arguments)
{
    std::wstring desktop;
    switch (desktopFolderPath(desktop)) {
    case DesktopLookup::kNoItemList:
        WRITE_LOG(L"install 1 of create shortcut failed!");
        return;
    case DesktopLookup::kNoPath:
        WRITE_LOG(L"install 2 of create shortcut failed!");
        return;
    case DesktopLookup::kFound:
        break;
    }
    // The order follows the members of ShellLinkFields, not the parameters of this function. All
    // four are wide strings, so a swapped pair would still compile and produce a wrong link.
    const ShellLinkFields fields = {targetPath, arguments, workingFolder, iconPath};
    const std::wstring linkPath = desktop + L"\\" + linkName + L".lnk";
    // linkName goes into the path unchanged, so a name such as "..\x" would give
    // "<desktop>\..\x.lnk", one folder above the desktop. The check has to come before
    // writeShellLink, which writes wherever it is told.
    if (!utility::ufile::confinePathToFolder(linkPath, desktop, L"desktop shortcut")) {
        return;
    }
    // The numbers in the log messages run on from the folder lookup: 1 and 2 are its steps, 3 and
    // 4 the two COM steps.
    switch (writeShellLink(linkPath, fields)) {
    case ShellLinkResult::kNoShellLink:
        WRITE_LOG(L"install 3 of create shortcut failed!");
        break;
    case ShellLinkResult::kNoPersistFile:
        WRITE_LOG(L"install 4 of create shortcut failed!");
        break;
    case ShellLinkResult::kSaveFailed:
        // The caller cannot be told, so the log is the only trace of a lost shortcut.
        WRITE_LOG(L"save of create shortcut failed! path = %s", linkPath.c_str());
        break;
    case ShellLinkResult::kSaved:
        break;
    }
}

}  // namespace helper::disk
