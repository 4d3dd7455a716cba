#pragma once

#include "utility/tasks/timer_handle.h"
#include "utility/system/window_ipc.h"

#include <windows.h>

#include <string>
#include <vector>

class HXDownloaderModel;

// Stands in for the installer windows on one install road: binds the
// engine's callbacks to handlers that print each step, receives the product
// installer's messages, and drives the engine as the main window's buttons
// would (install, then start the emulator) without asking anyone. All of it
// runs on the UI thread.
class DemoRun : public utility::IWindowIPCHandle {
public:
    struct Options {
        // Where the emulator is installed (inside the Wine prefix).
        std::wstring installPath;
        // The whole road must end within this time, or the run fails.
        DWORD timeLimitMs = 0;
        // The engine's log file and the text of this run's first line in it.
        std::wstring logPath;
        std::string logMarker;
    };

    DemoRun(HXDownloaderModel& engine, Options options);
    // Unbinds the callbacks: the engine outlives this object.
    ~DemoRun();
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    // Creates the receiver window of the installer's messages, binds the
    // callbacks, starts the main-program check and the time limit. False
    // (already said why) when the road cannot begin.
    bool start();

    // Runs the message loop until the road ends; the process's exit code.
    int runMessageLoop();

    void onHandleWindowIPC(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void bindCallbacks();
    void onMainExeChecked(bool running);
    void onPackageReady();
    void onDownloadFailed();
    void onInstallFinished(bool finished);
    void onInstallFailed(int code);
    void sayConfiguration();
    void sayPackage(const std::wstring& packagePath);
    void sayDataFolder();
    void waitForEmulatorStart();
    void checkEmulatorStarted();
    // The engine's log as far as it has been written once it holds `message`
    // for this run, or after a short wait for the log writer.
    std::string logTextWith(const std::string& message) const;

    void succeed();
    void fail(const std::wstring& what);
    void end(int exitCode);

    HXDownloaderModel& engine_;
    const Options options_;
    utility::WindowIPC receiver_;
    TimerHandle timeLimit_;
    TimerHandle emulatorPoll_;
    const wchar_t* step_ = L"starting";
    ULONGLONG downloadStartTick_ = 0;
    bool configurationSaid_ = false;
    std::vector<unsigned> installerProgress_;
    bool installerSucceeded_ = false;
    bool installerFailed_ = false;
    unsigned installerError_ = 0;
    bool ended_ = false;
    int exitCode_ = 1;
};
