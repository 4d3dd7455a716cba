// Page 2: what the game worker (HXGameInstaller) reports while it downloads
// and installs the games of the engine's list, the install animation of
// timer 800, and the end of the road once it started the emulator.
#include "downloader/app/main/hx_downloader_main_frame.h"

#include "downloader/app/game/game_progress_text.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "utility/log/log.h"

void HXDownloaderMainFrame::startApkThread()
{
    HXDownloaderModel& model = HXDownloaderModel::instance();
    if (!gameInstaller_->startApkThread(model.getInstallPath(), model.getGameList())) {
        // Without the worker nothing more happens on this page: closing
        // must not ask.
        WRITE_LOG(L"game thread not started");
        installPhaseEnded = true;
    }
}

void HXDownloaderMainFrame::onGameDownloadStarted(int index, int count)
{
    gameIndex = index;
    gameCount = count;
    setControlText(L"apkinstallprogresslabel", game::gameDownloadLabel(index, count));
}

void HXDownloaderMainFrame::onGameDownloadProgress(int index, int count, std::int64_t received, std::int64_t total)
{
    gameIndex = index;
    gameCount = count;
    const int percent = game::gameDownloadPercent(received, total);
    setControlText(L"apkinstallprogresslabel", game::gameDownloadLabel(index, count));
    setControlText(L"apkfilenamelabel", game::gameSizeLabel(received, total));
    if (total <= 0) {
        // Without a total there is no share to show: the bar stays where it is.
        WRITE_LOG(L"download apk progress: %lld bytes, no size", static_cast<long long>(received));
        return;
    }
    WRITE_LOG(L"download apk progress: %d", percent);
    setProgressValue(L"apkinstallprogressbar", game::gameDownloadBarValue(percent));
}

void HXDownloaderMainFrame::onGameCurlProgress(int percent)
{
    setProgressValue(L"apkinstallprogressbar", game::gameCurlBarValue(percent));
}

void HXDownloaderMainFrame::onGameDownloadFailed(const GameInfo& game, game::GameDownloadFailure failure)
{
    WRITE_LOG(L"game download failed: %s", game.gameName.c_str());
    setControlText(L"apkinstallprogresslabel", failure == game::GameDownloadFailure::kNoSpace
                                                   ? lookupLanguageText("game_download_no_space")
                                                   : std::wstring(L"游戏下载失败"));
    setControlText(L"apkfilenamelabel", L"");
}

void HXDownloaderMainFrame::onGamesInstalling()
{
    showApkInstalling();
}

void HXDownloaderMainFrame::showApkInstalling()
{
    setControlText(L"apkinstallprogresslabel", game::gameInstallLabel());
    setControlText(L"apkfilenamelabel", L"1%");
    apkTimerId = ::SetTimer(GetHWND(), kApkInstallTimerId, game::GameInstallAnimation::kTickMs, nullptr);
    if (apkTimerId == 0) {
        WRITE_LOG(L"game install timer not started: %lu", ::GetLastError());
    }
}

void HXDownloaderMainFrame::apkInstallProgressTick()
{
    const game::GameInstallAnimation::Step step = apkInstallAnimation.tick();
    if (step.stopTimer && apkTimerId != 0) {
        ::KillTimer(GetHWND(), apkTimerId);
        apkTimerId = 0;
    }
    setProgressValue(L"apkinstallprogressbar", step.value);
    setControlText(L"apkfilenamelabel", game::percentLabel(step.value));
}

void HXDownloaderMainFrame::onGameInstallFailed(const GameInfo& game, game::ConsoleRunResult result)
{
    WRITE_LOG(L"game install failed: %s (%s)", game.gameName.c_str(), game::consoleRunResultName(result));
}

void HXDownloaderMainFrame::onGamesFinished(const game::GameInstallOutcome& outcome)
{
    if (outcome.failedDownloads != 0 || outcome.failedInstalls != 0) {
        WRITE_LOG(L"games not installed: %d downloads, %d installs failed", outcome.failedDownloads,
                  outcome.failedInstalls);
    }
    launchPlayerWithPackage(outcome.launchedPackage);
}

void HXDownloaderMainFrame::launchPlayerWithPackage(const std::wstring& packageName)
{
    // The worker has asked the emulator to start; the installer's part ends.
    WRITE_LOG(L"emulator started with package: %s", packageName.c_str());
    installPhaseEnded = true;
    hideAndQuit();
}
