#pragma once

#include "downloader/engine/model/hx_downloader_model_records.h"
#include "downloader/engine/install/installer_run.h"
#include "downloader/engine/install/language_bundle.h"
#include "downloader/engine/download/package_failure.h"
#include "downloader/engine/download/segment_thread_count.h"
#include "utility/tasks/critical_section.h"
#include "utility/net/http_downloader.h"
#include "utility/tasks/runable_thread.h"
#include "utility/scoped_resource.h"
#include "utility/tasks/task_owner.h"
#include "utility/tasks/timer_handle.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class IEmulatorStarter;
}

// The installer engine: everything the installer learns and decides (edition,
// identifiers, install path, configuration, progress) and the worker threads
// that fetch the configuration, download the package and run the installer.
// The windows call it on the UI thread and learn about results only through
// the callbacks they bind; the engine never touches a window, and every
// callback runs on the UI thread.
class HXDownloaderModel : public utility::CHttpDownloader::IHttpDownloadSink {
public:
    // Every stop of a worker thread waits this long before ending it forcibly.
    static constexpr DWORD kThreadStopTimeoutMs = 1000;
    // The edition configuration, when this file exists, is read from it
    // instead of being fetched: a machine-wide override.
    static constexpr wchar_t kConfigCacheFile[] = L"C:\\tarvelex";
    // Picture downloads through libcurl count only above this size: a smaller
    // body is an error page, not a picture.
    static constexpr std::uint64_t kMinPictureBytes = 5120;

    // The nine callbacks, bound once by the main window before the message
    // loop runs. A callback that is still empty when its unit runs is skipped.
    std::function<void(int percent, int received, int total)> progressCallback;
    std::function<void()> packageReadyCallback;
    std::function<void(engine::PackageFailure)> downloadFailedCallback;
    std::function<void(bool)> installFinishedCallback;
    std::function<void(bool)> startPageCallback;   // bound by the window; the engine never calls it
    std::function<void(std::wstring background, std::wstring icon, std::wstring name)> gameInfoCallback;
    std::function<void(bool running)> mainExeCheckedCallback;
    std::function<void()> noNetworkCallback;
    std::function<void(int code)> installFailedCallback;

    HXDownloaderModel();
    // clear() has stopped the threads by then; a configuration fetch still
    // running is cancelled, and the thread holders end what is left.
    ~HXDownloaderModel();
    HXDownloaderModel(const HXDownloaderModel&) = delete;
    HXDownloaderModel& operator=(const HXDownloaderModel&) = delete;

    // The one engine of the process.
    static HXDownloaderModel& instance();

    // Start-up from the program's own file name and the command line (may be
    // null): edition and identifiers, install path, the extra game, the
    // reporter and the configuration thread. Once, before any window exists.
    void init(const wchar_t* commandLine);
    // init() with the file name (without folder and extension) given.
    void initFromName(const std::wstring& ownName, const wchar_t* commandLine);

    // True when another instance runs; it has then been told to come to the
    // front and this process should end.
    bool popupExistPwnd();

    // Shutdown: stop(), then the package marked for deletion goes. Safe to
    // call again; the second call repeats only the deletion and the log line.
    void clear();
    // Sets the quit flag, stops the threads (configuration, install, download;
    // 1000 ms each, then forcibly) and drops every unit still queued for the
    // UI thread. The main-program check thread is left alone. Once.
    void stop();

    // After the main window made the 32-bit-compatible edition current: its
    // install path, versions and URLs.
    void switchTo32Player();

    std::wstring getOpenId() const;
    std::wstring getInstallPath() const;
    std::wstring getVersion() const;
    std::wstring getVersionShow() const;
    std::wstring getShortcutPlayerPath() const;
    std::wstring getPackageName() const;
    std::wstring getGameId() const;
    std::wstring getDeviceId() const;
    std::wstring getDefaultInstallPath() const;
    bool isDefaultDriveSsd() const;
    bool isExistingInstall() const;
    // Stores the path; the existing-install flag follows path + "\\vms\\".
    void setInstallPath(const std::wstring& path);

    // Copies of what the configuration thread fills.
    EditionValues getEdition() const;
    EditionValues getHeldVoz5() const;
    PackageConfig getPackageConfig() const;
    GameInfoList getGameList() const;

    // The URL a web browser may fetch the package from; UI thread.
    std::wstring getBrowserDownloadUrl() const;

    // Runs _threadGetPlayerUrl on the configuration thread.
    void startGetPlayerUrl();
    // The configuration thread while one is held (for waiting on it); null otherwise.
    HANDLE getConfigThreadHandle() const;

    ModelState getState() const { return state_; }
    void setState(ModelState state) { state_ = state; }
    bool isInstallStarted() const { return installStarted_; }
    void setInstallStarted(bool started) { installStarted_ = started; }
    bool isDeletePackage() const { return deletePackage_; }
    void setDeletePackage(bool remove) { deletePackage_ = remove; }
    // The package is deleted at shutdown (clear()); logged.
    void setDeletePackageByExist();
    bool isInstallTimedOut() const { return installTimedOut_; }
    void setInstallTimedOut(bool timedOut) { installTimedOut_ = timedOut; }
    bool isQuitWhileDownloading() const { return quitWhileDownloading_; }
    void setQuitWhileDownloading(bool quit) { quitWhileDownloading_ = quit; }
    // Set once by stop(); the workers poll it and post nothing afterwards.
    bool isQuit() const { return quit_; }

    // Callback delivery from any thread: a unit posted under the engine's
    // owner (dropped by stop()) calls the callback on the UI thread. The
    // main-program check's two results go under the process-wide owner; one
    // that carries the number of the check run it answers (checkMainExe's
    // count) is dropped when a later check has started before it arrives.
    static constexpr unsigned kAnyCheckRun = 0;
    void postProgress(int percent, int received, int total);
    void postPackageReady();
    void postDownloadFailed(engine::PackageFailure failure);
    void postInstallFinished(bool finished);
    void postGameInfo(const std::wstring& background, const std::wstring& icon, const std::wstring& name);
    void postInstallFailed(int code);
    void postMainExeChecked(bool running, unsigned checkRun = kAnyCheckRun);
    void postNoNetwork(unsigned checkRun = kAnyCheckRun);

    // Body of the configuration thread.
    void _threadGetPlayerUrl();
    // The per-openid configuration and the start-page picture; configuration thread.
    void _getPackageByOpenID(GameInfoList& games);
    // The two per-openid reply forms into the engine's values.
    void _initAppInfoForCN(const std::string& json, GameInfoList& games);
    void parsePackageConfig(const std::string& json);
    // Finds the emulator installed earlier (registry, then desktop shortcut)
    // or chooses a folder on the best drive. Never leaves the path empty.
    void _calcInstallPath();

    // ---- The package download (hx_downloader_model_download.cpp) ----
    // State 1; the download, or the wait for the configuration first.
    void startDownloadPlayerEx();
    // Each 1000 ms while the configuration is awaited.
    void waitConfigTick();
    // The cached package when its signature passes, else the download thread.
    void realDownloadPlayer();
    void _threadDownloadPlayer();
    bool _downloadByHttpMultiThread(const std::wstring& url, bool keepCache, int* errorCode, int* lastError);
    bool _downloadByCurlMultiThread(const std::wstring& url, int* errorCode, int* lastError,
                                    std::string* errorText);
    void onDownloadFailedTask(engine::PackageFailure failure);
    // At most once a second, a progress unit for the UI; never aborts.
    bool onDownloadProgress(const void* bytes, unsigned count, std::int64_t received, std::int64_t total) override;
    // The download thread while one is held (for waiting on it); null otherwise.
    HANDLE getDownloadThreadHandle() const { return downloadThread_.getHandle(); }

    // ---- The install (hx_downloader_model_install.cpp) ----
    // ConfigImp's package path for the install path and version; empty (and
    // logged) when it would not lie inside the install folder.
    std::wstring getPackagePath() const;
    // The package the main window fetched itself (".curl") is there and big enough.
    bool isInstallPackageIsRight();
    // State 2; runs _threadInstallPlayer on the install thread.
    void startInstallPlayer();
    void _threadInstallPlayer();
    // The install thread's result on the UI thread.
    void onInstallResultTask(int code);
    // The installer's success message arrived.
    void onInstallSuccess();
    // The user leaves during the install.
    void reportInstallTimeout();
    // The install thread while one is held (for waiting on it); null otherwise.
    HANDLE getInstallThreadHandle() const { return installThread_.getHandle(); }
    bool loadLanguage(const std::wstring& xml);
    engine::LanguageTable getLanguageTable() const;
    // How long the install thread waits for the installer (tests shorten it).
    void setInstallerWaitMs(DWORD waitMs) { installerWaitMs_ = waitMs; }

    // ---- Emulator processes, game shortcut, ad report and emulator start
    // (hx_downloader_model_processes.cpp) ----
    void _threadCheckMainExe();
    // Waits for a previous check, then runs _threadCheckMainExe again.
    void checkMainExe();
    void killMainExe();
    void killRunningPlayers();
    void createApkShortCut();
    int reportBaiduActivity(int type);
    void runPlayer(const std::wstring& arguments);
    void runPlayerWithGame();
    // Seams for tests: the connection test (InternetGetConnectedState when
    // empty) and the emulator's starter (the system's when null).
    void setNetworkProbe(std::function<bool()> probe) { networkProbe_ = std::move(probe); }
    void setEmulatorStarter(engine::IEmulatorStarter* starter) { emulatorStarter_ = starter; }

private:
    // The start-up pictures, game icon and data.ini; install thread. False
    // when data.ini was not written (pictures that fail are skipped).
    bool saveEmulatorData();
    bool hasNetwork() const;
    // One download attempt into the package path, refused when the package
    // that arrived does not pass the signature check (signatureRefused is
    // then set).
    bool downloadAttempt(const std::wstring& target, bool curl, const std::wstring& url, bool keepCache,
                         bool& signatureRefused);
    // Posts fn under the engine's owner; a refused post is dropped with a
    // log line (no dispatcher: nothing would ever run it).
    void postOwned(std::function<void()> fn);
    // Fetches url into reply over WinINet with `downloader`, then (after
    // logging winInetFailureLog, when given) libcurl; false when both failed
    // or the thread was asked to stop.
    bool fetchToMemory(utility::CHttpDownloader& downloader, const std::wstring& url, std::string& reply,
                       const wchar_t* winInetFailureLog);
    // Downloads a picture over WinINet, then libcurl (which must bring more
    // than kMinPictureBytes).
    bool fetchPicture(const std::wstring& url, const std::wstring& path);
    // The configuration thread's transfer that stop() cancels.
    bool beginFetch(utility::CHttpDownloader* downloader);
    void endFetch();
    void cancelFetch();
    bool stopRequested() const;

    // Identity and paths: written on the UI thread before the workers start.
    std::wstring packageName_;   // guarded by configLock_: the configuration thread overwrites it
    std::wstring gameId_;
    std::wstring deviceId_;
    std::wstring openId_;
    std::wstring foundPlayerPath_;
    std::wstring installPath_;
    bool existingInstall_ = false;
    std::wstring defaultInstallPath_;
    bool defaultDriveSsd_ = false;

    // What the configuration thread writes while the UI thread reads it.
    mutable CriticalSection configLock_;
    EditionValues edition_;
    EditionValues heldVoz5_;
    PackageConfig packageConfig_;
    GameInfoList games_;

    ModelState state_ = kModelIdle;
    bool installStarted_ = false;
    bool deletePackage_ = false;
    std::atomic<bool> installTimedOut_{false};
    bool quitWhileDownloading_ = false;
    std::atomic<bool> quit_{false};

    utility::CHttpDownloader configDownloader_;
    CriticalSection fetchLock_;
    utility::CHttpDownloader* activeFetch_ = nullptr;

    // Guarded by configLock_.
    engine::LanguageTable language_;
    // No input sets it; when set it goes to the installer.
    std::wstring installerLanguage_;
    DWORD installerWaitMs_ = engine::kInstallerWaitMs;
    // No input sets it; without it no ad-conversion report is sent.
    std::wstring adClickId_;
    std::function<bool()> networkProbe_;
    engine::IEmulatorStarter* emulatorStarter_ = nullptr;
    // Ticks of the download-start wait; never reset.
    int waitConfigTicks_ = 0;
    // Written by whichever thread reports progress; a plain value.
    DWORD lastProgressTick_ = 0;
    engine::SegmentThreadCount segmentThreads_;
    // Runs of the main-program check in this process.
    std::atomic<int> checkRuns_{0};
    // Checks asked for (checkMainExe), counted on the UI thread when asked.
    std::atomic<unsigned> checkStarts_{0};
    bool isLatestCheck(unsigned checkRun) const { return checkRun == kAnyCheckRun || checkRun == checkStarts_; }

    TaskOwner taskOwner_;
    TimerHandle downloadStartTimer_;
    utility::ScopedHandle singleInstanceMutex_;

    // Last: they stop before the members their units use are freed.
    RunableThread configThread_;
    RunableThread downloadThread_;
    RunableThread installThread_;
    RunableThread checkThread_;
};
