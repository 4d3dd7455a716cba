#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "downloader/app/boxes/downloader_box.h"
#include "downloader/app/game/game_install_sink.h"
#include "downloader/app/game/game_progress_text.h"
#include "downloader/app/game/hx_game_installer.h"
#include "downloader/engine/download/package_failure.h"
#include "ui/core/window/window_impl_base.h"
#include "utility/tasks/task_owner.h"
#include "utility/tasks/timer_handle.h"

class DownloaderErrorBox;
class KQShadowBgFrame;
class KQTo32PlayerFrame;
class MainFrameOutside;

// The wide text of a key in the UI framework's language table. A key the table
// lacks is added with the key itself as its text, which is then returned.
std::wstring lookupLanguageText(const char* key);

// The installer's only main window: the start page (licence, install folder,
// install button), the download and install page, the game page and the
// finished page. It binds the engine's callbacks, animates progress, owns the
// shadow frame behind it and the loading frame of the 32-bit switch, and runs
// the game road through its HXGameInstaller. Created on the heap; it deletes
// itself once its native window is gone and then ends the message loop.
class HXDownloaderMainFrame : public SkinUI::WindowImplBase,
                              public game::IGameInstallSink,
                              public IDownloaderBoxOwner {
public:
    // Messages of the window's own interface (no component of the installer
    // posts them): download progress (wParam received, lParam total),
    // download error, download end.
    static constexpr UINT kMsgDownloadProgress = 91112;
    static constexpr UINT kMsgDownloadError = 91113;
    static constexpr UINT kMsgDownloadEnd = 91114;
    // lParam of 91112 and 91114 that refers to the background picture.
    static constexpr LPARAM kBackgroundPictureParam = 66;
    // Win32 timer id of the game-install animation.
    static constexpr UINT_PTR kApkInstallTimerId = 800;
    static constexpr UINT kTitleTickMs = 1000;
    // The native title: the brand in its own script and "emulator".
    static constexpr wchar_t kNativeTitle[] = L"Tarvel模拟器";
    // Window heights with and without the custom-install area (unscaled).
    static constexpr int kHeightCustomOpen = 444;
    static constexpr int kHeightCustomClosed = 400;
    // Free space the install needs when no emulator is installed at the path.
    static constexpr double kMinInstallSpaceMB = 4096.0;
    static constexpr int kPageStart = 0;
    static constexpr int kPageInstall = 1;
    static constexpr int kPageGame = 2;
    static constexpr int kPageFinished = 3;

    HXDownloaderMainFrame();

    // ---- Used by the application object ----
    void createShadowFrame();
    void positionShadowFrame();
    void showTo32PlayerFrame();
    // Hides the shadow frame and this window.
    void hideWindows();
    // Installer error 11124: later install results are ignored.
    void markInstallerFailed();
    // Runs once in the final step, after the native window is gone, just
    // before the object deletes itself.
    void setDestroyedCallback(std::function<void()> onDestroyed);

    // The platform and engine services the window uses outside itself; the
    // real ones unless a test hands in others (kept by the caller, who
    // outlives the window).
    void setOutside(MainFrameOutside* outside);
    MainFrameOutside& outside() const;

    // ---- WindowImplBase ----
    const wchar_t* GetRegisteredClassName() const override { return L"updateMainframe"; }
    UINT GetClassStyleBits() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AfterWindowDestroyed(HWND window) override;
    void InitWindow() override;
    const wchar_t* GetLayoutFolder() const override { return L""; }
    const wchar_t* GetLayoutFileName() const override;
    LRESULT HandleDefaultKey(UINT) override { return 0; }
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT HandleSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT HandleOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    const SkinUI::UINotifyMap* GetNotifyMapTable() const override;

    // ---- IDownloaderBoxOwner ----
    HWND boxOwnerWindow() const override;
    HWND boxOwnerShadowWindow() const override;

    // ---- Pages and layout ----
    void showPage(int page);
    void refreshStartPageLayout();
    void adjustWindowHeight();
    void showStartPage();
    void refreshTitleAndPath();
    // The title refresh: each period until the configuration fetch is over,
    // and once more after refreshTitleAndPath.
    void startTitleTick();
    void updateTitleTick();
    bool isTitleTickRunning() const { return titleTick.id() != 0; }
    void onTo32PlayerClosed();
    int currentPage() const;
    bool isCustomInstallOpen() const { return customInstallOpen; }
    bool isInstallPhaseEnded() const { return installPhaseEnded; }
    bool isInstallFailed() const { return installFailed; }
    KQShadowBgFrame* currentShadowFrame() const { return shadowFrame; }
    KQTo32PlayerFrame* currentTo32Frame() const { return to32Frame; }
    DownloaderErrorBox* currentErrorBox() const { return errorBox; }
    int currentInstallPercent() const { return installPercent; }

    // ---- Start page and click handlers ----
    void onInstallNowClicked(SkinUI::UINotifyRecord& record);
    void onCustomInstallClicked(SkinUI::UINotifyRecord& record);
    void onBackClicked(SkinUI::UINotifyRecord& record);
    // Opens or folds the custom-install area. The link pressed is hidden and
    // the other one shown in its place; a keyboard user's focus moves there.
    void setCustomInstallOpen(bool open);
    void onPathEditKillFocus(SkinUI::UINotifyRecord& record);
    void onBrowseClicked(SkinUI::UINotifyRecord& record);
    void onLicenceLinkClicked(SkinUI::UINotifyRecord& record);
    void onQQGroupClicked(SkinUI::UINotifyRecord& record);
    void onContactUsClicked(SkinUI::UINotifyRecord& record);
    void onCloseClicked(SkinUI::UINotifyRecord& record);
    void onHomepageClicked(SkinUI::UINotifyRecord& record);
    void onRunNowClicked(SkinUI::UINotifyRecord& record);
    void onRestartPcClicked(SkinUI::UINotifyRecord& record);
    void onConfirmLicenceClicked(SkinUI::UINotifyRecord& record);
    void onDownloadByBrowserClicked(SkinUI::UINotifyRecord& record);
    void onLicenceOptionChanged(SkinUI::UINotifyRecord& record);
    // The close button's behaviour, also for a system WM_CLOSE.
    void handleCloseRequest();
    bool checkInstallConditions();
    void chooseInstallFolder();
    void applyChosenPath(const std::wstring& folder);
    void changePathClac(bool typed, const std::wstring& path);

    // ---- Download and install progress ----
    void onMainExeChecked(bool running);
    void continueInstallAfterKill();
    void showNetworkError();
    void onModelProgress(int percent, int received, int total);
    void showDownloadProgress(int percent, std::int64_t received, std::int64_t total);
    void onPackageReady();
    void installProgressTickFast();
    void installProgressTickSlow();
    // What the engine says went wrong with the package: the network (the
    // download-error box), a package that failed its check (the same box,
    // saying so) or an install folder that takes no files (back to the
    // start page to choose another).
    void onPackageFailed(engine::PackageFailure failure);
    void showDownloadErrorBox();
    // description: the box's first line; empty keeps the layout's own.
    void showDownloadErrorBox(const std::wstring& description);
    void showFolderNotWritable();
    void onInstallFinished(bool success);
    void showInstallError(int code);
    // Messages 91112, 91113 and 91114; the result when handled is in result.
    bool onDownloadProgressMessage(WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onDownloadErrorMessage(WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onDownloadEndMessage(WPARAM wParam, LPARAM lParam, LRESULT& result);

    // ---- Game download and install ----
    void startApkThread();
    void apkInstallProgressTick();
    void showApkInstalling();
    void launchPlayerWithPackage(const std::wstring& packageName);
    HXGameInstaller& gameInstaller() { return *gameInstaller_; }

    // ---- game::IGameInstallSink ----
    void onGameDownloadStarted(int gameIndex, int gameCount) override;
    void onGameDownloadProgress(int gameIndex, int gameCount, std::int64_t received, std::int64_t total) override;
    void onGameCurlProgress(int percent) override;
    void onGameDownloadFailed(const GameInfo& game, game::GameDownloadFailure failure) override;
    void onGamesInstalling() override;
    void onGameInstallFailed(const GameInfo& game, game::ConsoleRunResult result) override;
    void onGamesFinished(const game::GameInstallOutcome& outcome) override;

protected:
    ~HXDownloaderMainFrame() override;

private:
    // Small steps shared by the handlers.
    SkinUI::CControlUI* control(const wchar_t* name);
    void setControlText(const wchar_t* name, const std::wstring& text);
    void setControlShown(const wchar_t* name, bool shown);
    void setControlEnabled(const wchar_t* name, bool enabled);
    void setProgressValue(const wchar_t* name, int value);
    bool isLicenceAccepted();
    void bindEngineCallbacks();
    void unbindEngineCallbacks();
    void loadLanguageBundle();
    void registerFonts();
    // Hides everything and ends the message loop (the window stays alive).
    void hideAndQuit();
    // Hides everything and closes this window (WM_CLOSE with 1).
    void hideAndClose();
    void closeShadowFrame();
    // The install animation of page 1 from its first value, fast (after the
    // engine's package) or slow (after a package of message 91114).
    void startInstallAnimation(bool fast);
    void showInstallAnimationStep(bool fast);
    void openLink(const std::wstring& address);

    TimerHandle installTick;
    TimerHandle titleTick;
    int installPercent = 0;
    KQTo32PlayerFrame* to32Frame = nullptr;
    DownloaderErrorBox* errorBox = nullptr;
    bool customInstallOpen = false;
    KQShadowBgFrame* shadowFrame = nullptr;
    bool installPhaseEnded = false;
    // The start-up's time line ends with the first paint.
    bool firstPaintDone = false;
    // The game thread, its download and its units; replaces a bare thread
    // and downloader here.
    std::unique_ptr<HXGameInstaller> gameInstaller_;
    TaskOwner taskOwner;
    int gameIndex = 0;
    int gameCount = 0;
    UINT_PTR apkTimerId = 0;
    // The game-install animation's value; it keeps counting for the life of
    // the window, which is the life of the process.
    game::GameInstallAnimation apkInstallAnimation;
    bool installFailed = false;

    MainFrameOutside* outside_ = nullptr;
    std::function<void()> onDestroyed_;
};
