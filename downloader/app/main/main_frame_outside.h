#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "utility/disk/storage_probe.h"

// What the main window does outside itself and the engine: analytics events,
// the web browser, the Windows version tests, the drives, the folder picker,
// the restart and the end of the message loop. The real services by default;
// a test hands a window another through HXDownloaderMainFrame::setOutside.
class MainFrameOutside {
public:
    // An analytics event's string properties, in order.
    using EventProperties = std::vector<std::pair<std::string, std::wstring>>;

    virtual ~MainFrameOutside() = default;

    virtual void reportEvent(const wchar_t* key, const EventProperties& properties);
    // Sends the queued events now.
    virtual void wakeReporter();
    // Opens a web page (http or https only, utility::usystem::openWebPage).
    virtual void openUrl(const std::wstring& url);
    virtual bool isWindows11();
    virtual bool isWindows8OrLater();
    // Drive types, free space and solid-state answers for the path checks.
    virtual const helper::disk::IStorageProbe& storageProbe();
    // The best fixed drive's root (such as "D:\"), empty when none was worked
    // out, and whether it is solid-state: the engine's choice at start-up.
    virtual std::wstring bestDrive(bool& ssd);
    // The system's folder picker with `preselected` chosen at first; false
    // when the user cancelled.
    virtual bool pickFolder(HWND owner, const std::wstring& title, const std::wstring& preselected,
                            std::wstring& folder);
    virtual void restartWindows();
    // The engine's package download (HXDownloaderModel::startDownloadPlayerEx).
    virtual void startPackageDownload();
    // Whether the engine's configuration fetch has ended (or never ran): the
    // display version in the title can change no more after it.
    virtual bool isConfigurationFetchOver();
    // Ends the UI thread's message loop (WM_QUIT).
    virtual void quitMessageLoop();

    // The process's real services.
    static MainFrameOutside& real();
};
