/*
 * Carries the main window's requests to the reporter, the downloader model, the disk and system
 * helpers and the Windows shell. Most methods hand the call straight on; the folder picker, the
 * best drive and the configuration check also shape the answer. The object shows no state of its
 * own here, and one shared instance serves as the real implementation.
 */
#include "downloader/app/main/main_frame_outside.h"

#include <shlobj.h>

#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/report/json_pretty.h"
#include "downloader/engine/report/kq_reporter.h"
#include "utility/disk/disk_drives.h"
#include "utility/system/system_restart.h"
#include "utility/system/url_open.h"
#include "utility/system/usystem_version.h"

namespace {

// The picker's options: folders of the file system only, with an edit box,
// in the resizable dialog.
constexpr UINT kFolderPickerFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
// The flags are 1, 16 and 64, which add up to 81.
static_assert(kFolderPickerFlags == 81, "the folder picker's flags");

int CALLBACK preselectFolder(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    // The selection can be set only once the dialog exists. TRUE says that data points to a path
    // string and not to an item list.
    if (message == BFFM_INITIALIZED) {
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

}  // namespace

void MainFrameOutside::reportEvent(const wchar_t* key, const EventProperties& properties)
{
    if (properties.empty()) {
        KQReporter::instance().addEvent(key);
        return;
    }
    // The properties are captured by value, so the callback does not depend on how long the
    // caller's map lives.
    KQReporter::instance().addEvent(key, [properties](JsonValue& members, rapidjson::CrtAllocator& allocator) {
        for (const auto& property : properties) {
            // The key is copied through the allocator, so the member does not point into the
            // captured string.
            members.AddMember(JsonValue(property.first.c_str(), allocator), engine::jsonString(property.second),
                              allocator);
        }
    });
}

void MainFrameOutside::wakeReporter() { KQReporter::instance().wakeEvent(); }

void MainFrameOutside::openUrl(const std::wstring& url) { utility::usystem::openWebPage(url); }

bool MainFrameOutside::isWindows11() { return utility::usystem::isWin11(); }

bool MainFrameOutside::isWindows8OrLater() { return utility::usystem::isWin8OrLater(); }

const helper::disk::IStorageProbe& MainFrameOutside::storageProbe() { return helper::disk::systemStorageProbe(); }

std::wstring MainFrameOutside::bestDrive(bool& ssd)
{
    const HXDownloaderModel& model = HXDownloaderModel::instance();
    ssd = model.isDefaultDriveSsd();
    // The engine keeps the folder it chose on the best drive; its root is the drive.
    const std::wstring folder = model.getDefaultInstallPath();
    // "D:\tarvel\" gives "D:\". A shorter text, even an empty one, is returned as it is.
    return folder.size() >= 3 ? folder.substr(0, 3) : folder;
}

// Blocks until the dialog closes, so the title and preselected strings stay valid while it uses
// their pointers. The folder is written only when the result is true.
bool MainFrameOutside::pickFolder(HWND owner, const std::wstring& title, const std::wstring& preselected,
                                  std::wstring& folder)
{
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = kFolderPickerFlags;
    info.lpfn = preselectFolder;
    info.lParam = reinterpret_cast<LPARAM>(preselected.c_str());
    PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
    // No item comes back when the user cancels.
    if (item == nullptr) {
        return false;
    }
    wchar_t path[MAX_PATH] = {};
    // Fails for an item without a file system path. The item list is ours to free whether or not
    // this succeeds.
    const bool picked = ::SHGetPathFromIDListW(item, path) != FALSE;
    ::CoTaskMemFree(item);
    if (picked) {
        folder = path;
    }
    return picked;
}

void MainFrameOutside::restartWindows() { utility::usystem::exitWindows(); }

void MainFrameOutside::startPackageDownload() { HXDownloaderModel::instance().startDownloadPlayerEx(); }

bool MainFrameOutside::isConfigurationFetchOver()
{
    const HANDLE thread = HXDownloaderModel::instance().getConfigThreadHandle();
    // No thread counts as over. The zero timeout only polls, so the caller never waits for the
    // fetch.
    return thread == nullptr || ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

// Posts to the calling thread's queue, so it must be called on the thread that runs the message
// loop.
void MainFrameOutside::quitMessageLoop() { ::PostQuitMessage(0); }

MainFrameOutside& MainFrameOutside::real()
{
    // Built on the first call and kept until the program exits, so the reference can be stored.
    static MainFrameOutside outside;
    return outside;
}
