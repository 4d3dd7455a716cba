// Placeholder until the progress page lands.
#include "downloader/app/main/hx_downloader_main_frame.h"

void HXDownloaderMainFrame::onMainExeChecked(bool) {}
void HXDownloaderMainFrame::continueInstallAfterKill() {}
void HXDownloaderMainFrame::showNetworkError() {}
void HXDownloaderMainFrame::onModelProgress(int, int, int) {}
void HXDownloaderMainFrame::showDownloadProgress(int, std::int64_t, std::int64_t) {}
void HXDownloaderMainFrame::onPackageReady() {}
void HXDownloaderMainFrame::installProgressTickFast() {}
void HXDownloaderMainFrame::installProgressTickSlow() {}
void HXDownloaderMainFrame::showDownloadErrorBox() {}
void HXDownloaderMainFrame::onInstallFinished(bool) {}
void HXDownloaderMainFrame::showInstallError(int) {}
bool HXDownloaderMainFrame::onDownloadProgressMessage(WPARAM, LPARAM, LRESULT&) { return false; }
bool HXDownloaderMainFrame::onDownloadErrorMessage(WPARAM, LPARAM, LRESULT&) { return false; }
bool HXDownloaderMainFrame::onDownloadEndMessage(WPARAM, LPARAM, LRESULT&) { return false; }
void HXDownloaderMainFrame::startApkThread() {}
void HXDownloaderMainFrame::apkInstallProgressTick() {}
void HXDownloaderMainFrame::showApkInstalling() {}
void HXDownloaderMainFrame::launchPlayerWithPackage(const std::wstring&) {}
void HXDownloaderMainFrame::onGameDownloadStarted(int, int) {}
void HXDownloaderMainFrame::onGameDownloadProgress(int, int, std::int64_t, std::int64_t) {}
void HXDownloaderMainFrame::onGameCurlProgress(int) {}
void HXDownloaderMainFrame::onGameDownloadFailed(const GameInfo&) {}
void HXDownloaderMainFrame::onGamesInstalling() {}
void HXDownloaderMainFrame::onGameInstallFailed(const GameInfo&, game::ConsoleRunResult) {}
void HXDownloaderMainFrame::onGamesFinished(const game::GameInstallOutcome&) {}
