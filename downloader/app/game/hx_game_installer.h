#pragma once

#include "downloader/app/game/game_install_sink.h"
#include "downloader/app/game/package_body_limit.h"
#include "downloader/engine/model/hx_downloader_model_records.h"
#include "utility/disk/storage_probe.h"
#include "utility/net/http_downloader.h"
#include "utility/tasks/runable_thread.h"
#include "utility/tasks/task_owner.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class IEmulatorStarter;
}

// Downloads the games of the engine's list into the install folder, sets the
// emulator's resolution, installs the packages with the emulator's console
// tool, creates the game's desktop shortcut and starts the emulator with the
// last game installed. The work runs on a thread of its own; everything the
// page shows reaches it through IGameInstallSink on the UI thread.
//
// The server's texts are checked before use (game_package_names.h): a
// resolution or package name of another form is not used, and game names
// become plain file names. A game whose package did not arrive whole is
// reported and not installed, and the emulator is never started with a
// package that was not installed.
class HXGameInstaller : public utility::CHttpDownloader::IHttpDownloadSink {
public:
    // A download is kept as a package only from this size on.
    static constexpr std::uint64_t kMinPackageBytes = 1048576;
    // Shortest interval between two WinINet progress reports.
    static constexpr DWORD kProgressIntervalMs = 1000;
    // Pause between the downloads and the installs.
    static constexpr DWORD kPauseBeforeInstallMs = 500;

    explicit HXGameInstaller(game::IGameInstallSink& sink);
    // Stops a running thread (kStopTimeoutMs) and drops what it posted.
    ~HXGameInstaller();
    HXGameInstaller(const HXGameInstaller&) = delete;
    HXGameInstaller& operator=(const HXGameInstaller&) = delete;

    static constexpr DWORD kStopTimeoutMs = 1000;

    // Seams, set before startApkThread. The shortcut maker defaults to the
    // engine's HXDownloaderModel::createApkShortCut, the starter to the
    // system's elevated hidden shell start.
    void setShortcutCreator(std::function<void()> createShortcut);
    void setEmulatorStarter(engine::IEmulatorStarter* starter);
    void setInstallWaitMs(DWORD waitMs) { installWaitMs_ = waitMs; }
    // The drive queries of the space check before each download.
    void setStorageProbe(const helper::disk::IStorageProbe& probe) { storage_ = &probe; }

    // UI thread. Takes copies of the install path and the list and runs
    // _threadDownloadApk on the worker thread; false while a thread is held
    // (a finished one too, until stop).
    bool startApkThread(const std::wstring& installPath, const GameInfoList& games);

    // UI thread. Asks the thread to stop: its transfer is cancelled and its
    // waits for the console tool end at once (the tool runs on). Waits up to
    // timeoutMs for it, ends it forcibly after that, and drops every unit it
    // posted that has not run. True when the thread ended by itself (or none
    // was running).
    bool stop(DWORD timeoutMs);

    // The worker thread while one is held; null otherwise.
    HANDLE threadHandle() const { return apkThread_.getHandle(); }

    // UI thread: the games whose download has begun.
    int gameIndex() const { return gameIndex_; }

    // The worker thread's body.
    void _threadDownloadApk();

    // Download thread: reports progress at most once a second (at once for
    // the last block of a body of declared length), with a total of 0 when
    // the reply declared none; false (abort) once a stop was requested.
    bool onDownloadProgress(const void* bytes, unsigned count, std::int64_t received, std::int64_t total) override;

    // Worker thread: the console tool's resolution command, waited for
    // without limit but not past a stop request; nothing for an empty or
    // refused resolution. False when it did not succeed.
    bool setEmulatorResolution(const std::wstring& installPath, const std::wstring& resolution);

private:
    // One game's package into its file: nothing when the size the server
    // announces exceeds the free space of the install folder's drive (the
    // failure is then set), else two WinINet attempts, then libcurl, each
    // bounded by a PackageBodyLimit; a body it refuses (a declared length
    // that does not fit or a body of no stated size that would leave the
    // drive too little, which set the failure too, or a body longer than
    // the size weighed) and a write that failed end the download without
    // another attempt. True
    // when a route brought the whole body of at least kMinPackageBytes and
    // it was moved to the package file; otherwise the download target is
    // removed.
    bool downloadGame(const GameInfo& game, const std::wstring& target, const std::wstring& package,
                      game::GameDownloadFailure& failure);
    // The packages that arrived, installed in list order; the package name of
    // the last one installed (when its name may be passed on).
    bool installGames(const std::vector<bool>& downloaded, std::wstring& lastPackage, int& failedInstalls);

    // UI thread units.
    void showApkInstalling();
    void launchPlayerWithPackage(const game::GameInstallOutcome& outcome);

    // Posts fn under taskOwner_; dropped with a log line when refused.
    void post(std::function<void()> fn);
    bool stopRequested() const { return apkThread_.isStopRequested(); }

    game::IGameInstallSink& sink_;
    std::function<void()> createShortcut_;
    engine::IEmulatorStarter* starter_ = nullptr;
    DWORD installWaitMs_;
    const helper::disk::IStorageProbe* storage_;

    // Written by startApkThread before the thread starts; read-only while it runs.
    std::wstring installPath_;
    GameInfoList games_;

    // UI thread only.
    int gameIndex_ = 0;
    // Download thread only.
    DWORD lastProgressTick_ = 0;
    // The limit of the game being downloaded; null between downloads.
    const game::PackageBodyLimit* activeLimit_ = nullptr;

    utility::CHttpDownloader apkDownloader_;
    TaskOwner taskOwner_;
    // Last: it stops before the members its unit uses go.
    RunableThread apkThread_;
};
