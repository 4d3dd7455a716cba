// Message 91114 on the real main window: a package that arrived as
// "<package>.curl" runs only when it passes the size check and, once moved to
// the package path, the signature check; a refused one is removed and the
// download starts again. The accepted one is installed through the engine
// (startInstallPlayer) with the slow animation. The engine is the process's
// one, so this road is the only test of its program.
#include "support/progress_main_window.h"

#include "downloader/app/main/progress/install_animation.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/utility/support/log_capture.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// How early a tick may come against GetTickCount: one step of its clock.
constexpr DWORD kTickResolutionMs = 16;

// One step of the install animation, as the message that made it left it.
struct AnimationStep {
    std::wstring label;
    int bar = 0;
    UINT message = 0;
    DWORD at = 0;  // the message's time
};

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
    // The animation's timer is armed inside this message.
    const DWORD armed = ::GetTickCount();
    ::SendMessageW(window, HXDownloaderMainFrame::kMsgDownloadEnd, 0, 0);
    EXPECT_FALSE(utility::ufile::isExist(arrived));
    EXPECT_TRUE(utility::ufile::isExist(package));
    EXPECT_TRUE(HXDownloaderModel::instance().isInstallStarted());
    EXPECT_EQ(HXDownloaderModel::instance().getState(), kModelInstalling);
    EXPECT_EQ(barValue(L"installprogressbar"), 1);

    // The slow animation: at each tick of its timer, 3 first, then one more.
    // Every step is noted with the message that made it, as soon as it ran,
    // so a late test neither misses a step nor sees it late: the timer's k-th
    // tick carries a time at least k periods after it was armed.
    std::vector<AnimationStep> steps;
    std::wstring shownLabel = text(L"filenamelabel");
    ASSERT_TRUE(pumpEachUntil(
        [&](const MSG& ran) {
            const std::wstring label = text(L"filenamelabel");
            if (label != shownLabel) {
                steps.push_back({label, barValue(L"installprogressbar"), ran.message, ran.time});
                shownLabel = label;
            }
            return steps.size() == 3;
        },
        60000));
    for (size_t i = 0; i < steps.size(); ++i) {
        const int percent = progress::kInstallAnimationStart + static_cast<int>(i);
        EXPECT_EQ(steps[i].label, std::to_wstring(percent) + L"%") << i;
        EXPECT_EQ(steps[i].bar, percent) << i;
        EXPECT_EQ(steps[i].message, static_cast<UINT>(WM_TIMER)) << i;
        const DWORD ticks = static_cast<DWORD>(i + 1);
        EXPECT_GE(static_cast<long>(steps[i].at - armed),
                  static_cast<long>(ticks * progress::kSlowTickMs - kTickResolutionMs))
            << i;
    }

    ASSERT_TRUE(progresstest::endInstallersAt(package));
    ASSERT_TRUE(pumpUntil([this] { return page() == HXDownloaderMainFrame::kPageFinished; }, 60000));
    EXPECT_TRUE(frame->isInstallPhaseEnded());
}

}  // namespace
