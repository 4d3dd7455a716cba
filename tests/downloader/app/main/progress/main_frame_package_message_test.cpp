// Message 91114 on the real main window: a package that arrived as
// "<package>.curl" runs only when it passes the size check and, once moved to
// the package path, the signature check; a refused one is removed and the
// download starts again. The accepted one is installed through the engine
// (startInstallPlayer) with the slow animation. The engine is the process's
// one, so this road is the only test of its program.
#include "support/progress_main_window.h"

#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/utility/support/log_capture.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class MainFramePackageMessage : public progresstest::ProgressWindowTest {
protected:
    bool logged(const std::wstring& line) const
    {
        const std::vector<std::wstring> texts = log.texts();
        return std::find(texts.begin(), texts.end(), line) != texts.end();
    }

    testsupport::LogCapture log;
};

TEST_F(MainFramePackageMessage, OnlyASignedPackageIsInstalledAndTheSlowAnimationFollowsIt)
{
    openWindow();
    frame->showPage(HXDownloaderMainFrame::kPageInstall);
    const std::wstring package = packagePath();
    const std::wstring arrived = package + L".curl";

    // The background picture's end touches only the older layout's controls.
    ::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadEnd, 0, HXDownloaderMainFrame::kBackgroundPictureParam);
    EXPECT_TRUE(logged(L"download end 1"));
    EXPECT_FALSE(HXDownloaderModel::instance().isInstallStarted());

    // Big enough, but not signed: refused after the move, removed, and the
    // download asked for again (it finds no package to reuse).
    ASSERT_TRUE(placePackage(progresstest::unsignedStandinPackage(), arrived));
    ::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadEnd, 0, 0);
    EXPECT_TRUE(logged(L"install package is right."));
    EXPECT_TRUE(logged(L"package signature refused. and try"));
    EXPECT_FALSE(utility::ufile::isExist(arrived));
    EXPECT_FALSE(utility::ufile::isExist(package));
    EXPECT_FALSE(HXDownloaderModel::instance().isInstallStarted());
    EXPECT_NE(HXDownloaderModel::instance().getDownloadThreadHandle(), nullptr);
    EXPECT_EQ(page(), HXDownloaderMainFrame::kPageInstall);

    // A signed package is moved and installed; the installer runs until the
    // test ends it.
    installerFault.set(L"hang");
    ASSERT_TRUE(::WaitForSingleObject(HXDownloaderModel::instance().getDownloadThreadHandle(), 60000) ==
                WAIT_OBJECT_0);
    ASSERT_TRUE(placePackage(progresstest::signedStandinPackage(), arrived));
    ::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadEnd, 0, 0);
    EXPECT_FALSE(utility::ufile::isExist(arrived));
    EXPECT_TRUE(utility::ufile::isExist(package));
    EXPECT_TRUE(HXDownloaderModel::instance().isInstallStarted());
    EXPECT_EQ(HXDownloaderModel::instance().getState(), kModelInstalling);
    EXPECT_EQ(barValue(L"installprogressbar"), 1);

    // The slow animation: every 500 ms, 3 first, then one more.
    ASSERT_TRUE(pumpUntil([this] { return text(L"filenamelabel") == L"3%"; }, 3000));
    EXPECT_EQ(barValue(L"installprogressbar"), 3);
    ASSERT_TRUE(pumpUntil([this] { return text(L"filenamelabel") == L"4%"; }, 3000));
    ASSERT_TRUE(pumpUntil([this] { return text(L"filenamelabel") == L"5%"; }, 3000));

    ASSERT_TRUE(progresstest::endInstallersAt(package));
    ASSERT_TRUE(pumpUntil([this] { return page() == HXDownloaderMainFrame::kPageFinished; }, 60000));
    EXPECT_TRUE(frame->isInstallPhaseEnded());
}

}  // namespace
