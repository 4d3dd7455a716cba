// Message 91113 on the real main window, with no package anywhere: the
// engine's download starts again and, with nowhere to fetch from, ends in
// the download-error box. Then an installer that cannot be started (no
// package at the package path): the engine (startInstallPlayer) reports code -1, the
// window offers the browser download, and its button, clicked for real
// (xdotool), opens it and closes the window. The engine is the process's
// one, so this road is the only test of its program.
#include "support/progress_main_window.h"

#include "downloader/app/boxes/downloader_error_box.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MainFrameInstallError : public progresstest::ProgressWindowTest {};

TEST_F(MainFrameInstallError, DownloadErrorRetriesAndAnInstallerThatCannotStartOffersTheBrowserDownload)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    ASSERT_FALSE(utility::ufile::isExist(packagePath()));

    ::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadError, 0, 0);
    ASSERT_TRUE(pumpUntil([this] { return frame->currentErrorBox() != nullptr; }, 120000));
    DownloaderErrorBox* box = frame->currentErrorBox();
    const HWND boxWindow = box->GetHWND();
    box->PostClose(1);
    ASSERT_TRUE(pumpUntil([boxWindow] { return !::IsWindow(boxWindow); }, 10000));
    EXPECT_EQ(frame->currentErrorBox(), nullptr);
    EXPECT_FALSE(HXDownloaderModel::instance().isInstallStarted());
    frame->onPackageReady();
    EXPECT_EQ(text(L"installprogresslabel"), L"正在安装模拟器 ...");
    EXPECT_EQ(text(L"filenamelabel"), L"3%");

    progresstest::OpenBox open = waitForOneBox(30000);
    ASSERT_NE(open.box, nullptr);
    EXPECT_EQ(open.title(), L"安装错误");
    EXPECT_EQ(open.content(), L"数据错误，请使用浏览器直接下载完整包");
    EXPECT_EQ(open.buttonTexts(), std::vector<std::wstring>{L"查看帮助"});
    EXPECT_TRUE(frame->isInstallFailed());
    EXPECT_TRUE(frame->isInstallPhaseEnded());
    // The animation stopped with the failure.
    const std::wstring lastShown = text(L"filenamelabel");
    pump(1500);
    EXPECT_EQ(text(L"filenamelabel"), lastShown);
    shot(open.window, "install_error_cannot_start");

    // A finish reported afterwards changes nothing.
    frame->onInstallFinished(true);
    EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);
    EXPECT_TRUE(starter.calls.empty());

    ASSERT_TRUE(clickBoxButton(open, L"查看帮助"));
    ASSERT_EQ(outside.urls.size(), 1u);
    EXPECT_EQ(outside.urls[0], HXDownloaderModel::instance().getBrowserDownloadUrl());
    ASSERT_TRUE(pumpUntil([this] { return destroyed; }, 10000));
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(starter.calls.empty());
}

}  // namespace
