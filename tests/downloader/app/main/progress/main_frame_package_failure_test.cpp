// What the main window tells the user when the engine could not hand over a
// package, by the kind of failure the engine reports, and when the emulator's
// settings could not be written after the install. The window starts the
// engine's main-program check, so these tests belong to the installer
// session, and the boxes' buttons are clicked for real (xdotool).
#include "support/progress_main_window.h"

#include "downloader/app/boxes/downloader_error_box.h"
#include "downloader/engine/download/package_failure.h"
#include "downloader/engine/install/install_outcome.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::PackageFailure;

class MainFramePackageFailure : public progresstest::ProgressWindowTest {};

std::wstring languageText(const wchar_t* key)
{
    const wchar_t* text = SkinUI::CUIManager::LanguageText(key);
    return text != nullptr ? text : L"";
}

struct FailureRow {
    const char* name;
    PackageFailure failure;
    // The download-error box's first line; empty: no such box, the start page
    // and a notice with this text instead.
    std::wstring errorBoxLine;
    std::wstring noticeText;
    const char* shotName;
};

TEST_F(MainFramePackageFailure, EachFailureKindSaysWhatFailed)
{
    const FailureRow rows[] = {
        {"network", PackageFailure::kNetwork, L"下载失败，请检查网络后重试。如果未能解决，请", L"",
         "download_error_network"},
        {"package not verified", PackageFailure::kNotVerified, languageText(L"download_error_unverified"), L"",
         "download_error_unverified"},
        {"install folder not writable", PackageFailure::kFolderNotWritable, L"",
         languageText(L"MsgBox_folder_not_writable"), "download_error_folder_not_writable"},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        destroyed = false;
        openWindow();
        HXDownloaderModel::instance().setState(kModelDownloadRequested);
        frame->showPage(HXDownloaderMainFrame::kPageInstall);
        // As the engine delivers it.
        ASSERT_TRUE(HXDownloaderModel::instance().downloadFailedCallback);
        HXDownloaderModel::instance().downloadFailedCallback(row.failure);
        pump(300);
        if (!row.errorBoxLine.empty()) {
            DownloaderErrorBox* box = frame->currentErrorBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Manager().ControlByName(L"descriptlabel")->GetDisplayText().GetData(), row.errorBoxLine);
            EXPECT_TRUE(visibleBoxes().empty());
            EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);
            shot(box->GetHWND(), row.shotName);
            const HWND boxWindow = box->GetHWND();
            box->PostClose(1);
            ASSERT_TRUE(pumpUntil([boxWindow] { return !::IsWindow(boxWindow); }, 10000));
        } else {
            EXPECT_EQ(frame->currentErrorBox(), nullptr);
            progresstest::OpenBox notice = waitForOneBox();
            ASSERT_NE(notice.box, nullptr);
            EXPECT_EQ(notice.title(), languageText(L"MsgBox_error"));
            EXPECT_EQ(notice.content(), row.noticeText);
            // Back on the start page with the folder row open, ready to start over.
            EXPECT_EQ(page(), HXDownloaderMainFrame::kPageStart);
            EXPECT_TRUE(frame->isCustomInstallOpen());
            EXPECT_TRUE(shown(L"pathedit"));
            EXPECT_EQ(HXDownloaderModel::instance().getState(), kModelIdle);
            shot(notice.window, row.shotName);
            shot(window, std::string(row.shotName) + "_start_page");
            ASSERT_TRUE(clickBoxButton(notice, languageText(L"confirm")));
            EXPECT_TRUE(visibleBoxes().empty());
        }
        ::DestroyWindow(window);
        ASSERT_TRUE(pumpUntil([this] { return destroyed; }, 10000));
    }
}

TEST_F(MainFramePackageFailure, EmulatorSettingsNotWrittenEndTheInstallWithTheirNotice)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    HXDownloaderModel::instance().installFailedCallback(engine::kEmulatorDataNotWritten);
    progresstest::OpenBox notice = waitForOneBox();
    ASSERT_NE(notice.box, nullptr);
    EXPECT_EQ(notice.title(), L"安装错误");
    EXPECT_EQ(notice.content(), languageText(L"install_error_data"));
    EXPECT_TRUE(frame->isInstallFailed());
    EXPECT_TRUE(frame->isInstallPhaseEnded());
    shot(notice.window, "install_error_data_not_written");
    // A success reported afterwards shows no finished page and starts nothing.
    frame->onInstallFinished(true);
    EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);
    EXPECT_TRUE(starter.calls.empty());
    ASSERT_TRUE(clickBoxButton(notice, languageText(L"confirm")));
    EXPECT_TRUE(visibleBoxes().empty());
}

}  // namespace
