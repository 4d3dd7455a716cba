// The main window's side of the emulator's download and install: the first
// environment check, page 1's progress, the install animation, the download
// and install errors and what follows a finished install.
#include "downloader/app/main/hx_downloader_main_frame.h"

#include "downloader/app/boxes/downloader_error_box.h"
#include "downloader/app/main/main_frame_outside.h"
#include "downloader/app/main/progress/download_progress_text.h"
#include "downloader/app/main/progress/install_animation.h"
#include "downloader/app/main/progress/install_finish_plan.h"
#include "downloader/app/msg/message_box_functions.h"
#include "downloader/engine/install/install_outcome.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "utility/log/log.h"
#include "utility/log/startup_steps.h"
#include "utility/tasks/runable.h"

#include <functional>

namespace {

HXDownloaderModel& engineModel()
{
    return HXDownloaderModel::instance();
}

// A box's action that touches the main window runs only while the window
// exists: a box may outlive it by a few messages.
std::function<void()> whileWindowExists(HWND window, std::function<void()> action)
{
    // The handle is captured by value and tested when the box calls back, before the action can
    // reach into the window object.
    return [window, action = std::move(action)] {
        if (::IsWindow(window)) {
            action();
        }
    };
}

}  // namespace

void HXDownloaderMainFrame::onMainExeChecked(bool running)
{
    common::logStartupStep(L"environment check done");
    // With no emulator running there is nothing to ask, and the licence and install controls
    // replace the waiting label.
    if (!running) {
        setControlShown(L"protocoleLayout", true);
        setControlShown(L"preReadyLabel", false);
        setControlShown(L"installnowbtn", true);
        return;
    }
    const HWND window = GetHWND();
    // Refusing ends the program: the window closes for good.
    const std::function<void()> close = [window] { ::PostMessageW(window, WM_CLOSE, 1, 0); };
    // The close action only posts to a handle and never uses this object, so it goes without the
    // window check that the proceed action needs.
    const msg::MessageBoxButton cancel(L"取消安装", close, false);
    const msg::MessageBoxButton proceed(L"继续安装", whileWindowExists(window, [this] { continueInstallAfterKill(); }),
                                        true);
    // Closing the box without a choice counts as refusing.
    msg::showChoiceBoxWithClose(window, cancel, proceed, lookupLanguageText("prompt"),
                                lookupLanguageText("install_mainframe_running_notice"), close);
}

void HXDownloaderMainFrame::continueInstallAfterKill()
{
    // The install button is hidden while killMainExe runs and comes back only after that call has
    // returned, so an install cannot be started from it in between.
    setControlShown(L"installnowbtn", false);
    setControlText(L"preReadyLabel", lookupLanguageText("exist_wait"));
    setControlShown(L"preReadyLabel", true);
    engineModel().killMainExe();
    setControlShown(L"installnowbtn", true);
    setControlShown(L"preReadyLabel", false);
    setControlShown(L"protocoleLayout", true);
}

void HXDownloaderMainFrame::showNetworkError()
{
    const HWND window = GetHWND();
    const std::function<void()> quit = whileWindowExists(window, [this] { outside().quitMessageLoop(); });
    const msg::MessageBoxButton quitButton(L"退出", quit, false);
    // Retry goes back to the environment check, not just to the failed request. It uses only the
    // engine, so it needs no window check.
    const msg::MessageBoxButton retry(L"重试", [] { engineModel().checkMainExe(); }, true);
    msg::showChoiceBoxWithClose(window, quitButton, retry, lookupLanguageText("prompt"), L"网络连接失败，请检查网络后重试",
                                quit);
}

void HXDownloaderMainFrame::onModelProgress(int percent, int received, int total)
{
    // A percent of -1 means that the package's details are still being fetched: there are no sizes
    // to show, and the bar is left alone.
    if (percent == -1) {
        setControlText(L"installprogresslabel", L"正在获取模拟器信息");
        setControlText(L"filenamelabel", L"");
        return;
    }
    showDownloadProgress(percent, received, total);
}

// Shared by the engine's progress reports and the progress window message, hence the 64-bit sizes.
void HXDownloaderMainFrame::showDownloadProgress(int percent, std::int64_t received, std::int64_t total)
{
    // With either size at zero the page stays as it is, so a report without sizes does not wipe
    // the last good one.
    if (received == 0 || total == 0) {
        return;
    }
    setControlText(L"filenamelabel", progress::downloadSizeLabel(received, total));
    setControlText(L"installprogresslabel", L"正在下载模拟器 ...");
    setProgressValue(L"installprogressbar", progress::downloadBarValue(percent));
}

void HXDownloaderMainFrame::onPackageReady()
{
    setControlText(L"installprogresslabel", L"正在安装模拟器 ...");
    outside().reportEvent(L"download_success", {});
    // The event is sent before the install begins instead of waiting in the queue.
    outside().wakeReporter();
    engineModel().startInstallPlayer();
    // The first value is shown right away; otherwise the bar would stay at the download's last
    // value until the first tick, whose period is a second.
    if (engineModel().isInstallStarted()) {
        setProgressValue(L"installprogressbar", progress::kInstallAnimationStart);
        setControlText(L"filenamelabel", std::to_wstring(progress::kInstallAnimationStart) + L"%");
    }
    startInstallAnimation(true);
}

void HXDownloaderMainFrame::startInstallAnimation(bool fast)
{
    // One timer serves both speeds, so a running animation is ended before the other tick method
    // is attached.
    installTick.stop();
    auto tick = fast ? &HXDownloaderMainFrame::installProgressTickFast : &HXDownloaderMainFrame::installProgressTickSlow;
    if (!installTick.start(fast ? progress::kFastTickMs : progress::kSlowTickMs, makeMemberFuncRunable(this, tick))) {
        WRITE_LOG(L"install tick not started");
    }
    // Starts the walk over, whatever an earlier run had reached.
    installPercent = progress::kInstallAnimationStart;
}

// Shows the kept value and stores the following one. Fast from 3, the ticks show 3, 8, 13 up to
// 88, then 93 to 99 in single steps, so 99 appears on the 25th tick and stays until the install
// ends. The slow animation needs 97 ticks for the same way.
void HXDownloaderMainFrame::showInstallAnimationStep(bool fast)
{
    const progress::InstallAnimationStep step = progress::installAnimationStep(installPercent, fast);
    setProgressValue(L"installprogressbar", step.shown);
    setControlText(L"filenamelabel", std::to_wstring(step.shown) + L"%");
    installPercent = step.next;
}

void HXDownloaderMainFrame::installProgressTickFast()
{
    showInstallAnimationStep(true);
}

void HXDownloaderMainFrame::installProgressTickSlow()
{
    showInstallAnimationStep(false);
}

// Network and signature failures share the box that offers a retry and differ only in its
// description; an unwritable folder leads back to the start page.
void HXDownloaderMainFrame::onPackageFailed(engine::PackageFailure failure)
{
    switch (failure) {
    case engine::PackageFailure::kNetwork:
        showDownloadErrorBox();
        return;
    case engine::PackageFailure::kNotVerified:
        showDownloadErrorBox(lookupLanguageText("download_error_unverified"));
        return;
    case engine::PackageFailure::kFolderNotWritable:
        showFolderNotWritable();
        return;
    }
}

void HXDownloaderMainFrame::showFolderNotWritable()
{
    // No route and no retry helps here: the user picks another folder, and
    // the install button starts over from its checks.
    engineModel().setState(kModelIdle);
    // Set before the page is shown, because the layout refresh reads it to open the folder
    // controls and size the window.
    customInstallOpen = true;
    showPage(kPageStart);
    showStartPage();
    msg::showNoticeBox(GetHWND(), msg::makeConfirmButton(nullptr), lookupLanguageText("MsgBox_error"),
                       lookupLanguageText("MsgBox_folder_not_writable"));
}

void HXDownloaderMainFrame::showDownloadErrorBox()
{
    showDownloadErrorBox(std::wstring());
}

void HXDownloaderMainFrame::showDownloadErrorBox(const std::wstring& description)
{
    // Only one error box exists at a time. A further failure brings the open one forward, and its
    // description stays that of the first.
    if (errorBox != nullptr) {
        WRITE_LOG(L"error box already open");
        errorBox->showAgain();
        return;
    }
    auto* box = new DownloaderErrorBox();
    const HWND window = GetHWND();
    box->setCloseCallback([this, window, box](bool retry) {
        // The box can call back after the main window has gone; this test must come before any use
        // of the captured object.
        if (!::IsWindow(window)) {
            return;
        }
        // Cleared before the retry, so that a new failure can open a new box.
        if (errorBox == box) {
            errorBox = nullptr;
        }
        if (retry) {
            engineModel().realDownloadPlayer();
        }
    });
    if (box->CreateSkinWindow(window, L"", 0, 0) == nullptr) {
        WRITE_LOG(L"error box not created");
        return;
    }
    // Kept only once the window exists, so a failed creation does not block later error boxes.
    errorBox = box;
    // An empty description leaves the box's own text in place, which is what a network failure
    // uses.
    if (!description.empty()) {
        box->setDescription(description);
    }
    box->CenterOnOwner();
    box->showInTurn();
}

// Gathers the state, lets planInstallFinish decide, and then carries out the plan. The window's
// side effects stay here, the choice itself does not.
void HXDownloaderMainFrame::onInstallFinished(bool success)
{
    progress::InstallFinishInputs inputs;
    inputs.success = success;
    inputs.installFailed = installFailed;
    inputs.gameId = engineModel().getGameId();
    inputs.packageName = engineModel().getPackageName();
    inputs.games = engineModel().getGameList();
    const progress::InstallFinishPlan plan = progress::planInstallFinish(inputs);
    // Returns before anything is touched: showInstallError has already stopped the animation and
    // shown its notice.
    if (plan.action == progress::InstallFinishAction::kIgnore) {
        WRITE_LOG(L"install finished after an installer error: ignored");
        return;
    }
    // Stopped before the bar is set to 100, or a later tick would pull it back to 99 or less.
    installTick.stop();
    if (success) {
        setProgressValue(L"installprogressbar", 100);
    }
    switch (plan.action) {
    case progress::InstallFinishAction::kIgnore:
        break;
    case progress::InstallFinishAction::kEndFailed:
        WRITE_LOG(L"install failed: nothing is started");
        // Marks that no install work is left for the close button to ask about.
        installPhaseEnded = true;
        break;
    case progress::InstallFinishAction::kRunGameWithShortcut:
        engineModel().runPlayerWithGame();
        // The windows disappear before the shortcut is made, and the message loop ends only after
        // it, so the shortcut is not cut short.
        hideWindows();
        engineModel().createApkShortCut();
        outside().quitMessageLoop();
        break;
    case progress::InstallFinishAction::kShowFinishedPage:
        showPage(kPageFinished);
        installPhaseEnded = true;
        break;
    case progress::InstallFinishAction::kRunGame:
        engineModel().runPlayerWithGame();
        hideAndQuit();
        break;
    case progress::InstallFinishAction::kRunPlayer:
        // A refused game has empty arguments in the plan, so the same call below starts the
        // emulator alone.
        if (plan.gameRefused) {
            WRITE_LOG(L"game texts refused: the emulator starts without the game");
        }
        engineModel().runPlayer(plan.emulatorArguments);
        hideAndQuit();
        break;
    case progress::InstallFinishAction::kFetchGames:
        showPage(kPageGame);
        setControlText(L"apkinstallprogresslabel", L"正在下载游戏 ...");
        // The game worker takes over from here; installPhaseEnded is set when it finishes or
        // cannot start.
        startApkThread();
        break;
    }
}

// Two codes end the install for good: they set installFailed, which makes onInstallFinished ignore
// a later finish, and stop the animation. Any other code is treated as a slow install that may
// still succeed, so neither flag is set and the timer keeps running.
void HXDownloaderMainFrame::showInstallError(int code)
{
    // The failure already has its notice; a second box would cover it.
    if (installFailed) {
        WRITE_LOG(L"install error %d after the install failed", code);
        return;
    }
    const HWND window = GetHWND();
    if (code == engine::kEmulatorDataNotWritten) {
        installFailed = true;
        installTick.stop();
        installPhaseEnded = true;
        msg::showNoticeBox(window, msg::makeConfirmButton(nullptr), L"安装错误",
                           lookupLanguageText("install_error_data"));
        return;
    }
    if (code == -1) {
        installFailed = true;
        installTick.stop();
        installPhaseEnded = true;
        // The page is opened before the window goes away, and only if the window still exists when
        // the button is pressed.
        const msg::MessageBoxButton help(lookupLanguageText("view_help"), whileWindowExists(window, [this] {
                                              outside().openUrl(engineModel().getBrowserDownloadUrl());
                                              hideAndClose();
                                          }),
                                          true);
        msg::showNoticeBox(window, help, L"安装错误", L"数据错误，请使用浏览器直接下载完整包");
        return;
    }
    // Leaving hides the windows first, so the report runs out of sight, and then asks the main
    // window to close through its message queue.
    const msg::MessageBoxButton leave(L"退出安装", whileWindowExists(window, [this, window] {
                                          hideWindows();
                                          engineModel().reportInstallTimeout();
                                          ::PostMessageW(window, WM_CLOSE, 1, 0);
                                      }),
                                      false);
    // Waiting has no action: the box goes away and the install and its animation carry on.
    const msg::MessageBoxButton wait(L"继续等待", {}, true);
    msg::showChoiceBox(window, leave, wait, L"提示", L"磁盘速度较慢，安装要更长时间。请耐心等待~");
}
