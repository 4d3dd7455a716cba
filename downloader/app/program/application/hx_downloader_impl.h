#pragma once

#include <windows.h>

#include "downloader/app/program/application/windows_facts.h"
#include "utility/system/window_ipc.h"

class HXDownloaderMainFrame;

// The application object: keeps this the only running installer, creates and
// shows the main window (with the notices for Windows versions the emulator
// does not support), and receives the messages a second start of the program
// and the product installer post to the installer's IPC window. Lives on the
// entry point's stack for the whole message loop; UI thread only.
class HXDownloaderImpl : public utility::IWindowIPCHandle {
public:
    // Main window styles: borderless from Vista on, with a system menu and a
    // sizing frame before.
    static constexpr DWORD kVistaStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    static constexpr DWORD kOlderStyle = kVistaStyle | WS_SYSMENU | WS_THICKFRAME;
    static constexpr UINT kMainIconId = 108;
    // The process's exit code when no main window could be made: a script or
    // parent process can tell a failed start from a finished one.
    static constexpr int kNoMainWindowExitCode = 1;

    explicit HXDownloaderImpl(const IWindowsFacts& windows = systemWindowsFacts());
    ~HXDownloaderImpl();
    HXDownloaderImpl(const HXDownloaderImpl&) = delete;
    HXDownloaderImpl& operator=(const HXDownloaderImpl&) = delete;

    // False when another instance runs (it has been asked to come to the
    // front); otherwise the main window is up, the IPC window listens and the
    // message loop is to run.
    bool entrance();
    // What entrance does once this process is known to be the only installer:
    // the main window, the IPC window and the "start_download" event.
    void openAsOnlyInstance();

    // Creates the main window on first use, then shows and raises it and
    // repeats the Windows-version notices. Once the main window has been
    // destroyed it is not made again.
    void showMainFrame();

    void onHandleWindowIPC(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The main window while its native window lives; null before it is made
    // and after it is gone.
    HXDownloaderMainFrame* liveMainFrame() const { return mainFrame_; }
    HWND ipcWindow() const { return ipc_.window(); }

private:
    void createMainFrame();
    void showWindowsVersionNotices();
    void onInstallerError(int code);
    void onInstallerSucceeded();

    const IWindowsFacts& windows_;
    HXDownloaderMainFrame* mainFrame_ = nullptr;
    bool mainFrameGone_ = false;
    utility::WindowIPC ipc_;
};
