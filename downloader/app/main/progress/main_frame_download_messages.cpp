// Messages 91112 to 91114: the window's own interface for a download that
// something outside the installer runs for it (no component of the installer
// posts them).
#include "downloader/app/main/hx_downloader_main_frame.h"

#include "downloader/app/main/progress/download_progress_text.h"
#include "downloader/app/main/progress/install_animation.h"
#include "downloader/engine/download/package_signature.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "ui/core/control/control_ui.h"
#include "utility/files/ufile.h"
#include "utility/log/log.h"

// Takes two kinds of message, told apart by lParam: the background picture's marker, and otherwise
// the package's received and total bytes. The result is set only where true is returned.
bool HXDownloaderMainFrame::onDownloadProgressMessage(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (lParam == kBackgroundPictureParam) {
        WRITE_LOG(L"download pic");
        result = 0;
        return true;
    }
    // Dropped before any arithmetic, so the page keeps its last text and bar.
    if (!progress::messageHasSizes(wParam, lParam)) {
        WRITE_LOG(L"download no size");
        result = 0;
        return true;
    }
    const int percent = progress::messagePercent(wParam, lParam);
    WRITE_LOG(L"download progress %d", percent);
    showDownloadProgress(percent, static_cast<std::int64_t>(wParam), static_cast<std::int64_t>(lParam));
    return false;
}

bool HXDownloaderMainFrame::onDownloadErrorMessage(WPARAM, LPARAM, LRESULT&)
{
    WRITE_LOG(L"download error");
    // The outside download is given up and the engine fetches the package itself.
    HXDownloaderModel::instance().realDownloadPlayer();
    return false;
}

// For the package the order is check, move into place, verify the signature, install. A failure at
// any of these steps before the install falls back to the engine's own download.
bool HXDownloaderMainFrame::onDownloadEndMessage(WPARAM, LPARAM lParam, LRESULT&)
{
    WRITE_LOG(L"download end ");
    HXDownloaderModel& model = HXDownloaderModel::instance();
    if (lParam == kBackgroundPictureParam) {
        WRITE_LOG(L"download end 1");
        if (SkinUI::CControlUI* background = control(L"bgImageControl")) {
            const std::wstring picture = model.getInstallPath() + model.getOpenId() + L"_bg.jpg";
            background->SetBackImage(picture.c_str());
        }
        if (SkinUI::CControlUI* logo = control(L"logoControl")) {
            // Negative x coordinates put the logo outside the visible window once the picture is
            // set.
            logo->SetBounds(RECT{-1000, 20, -1020, 40});
        }
        return false;
    }
    WRITE_LOG(L"download end 2");
    if (!model.isInstallPackageIsRight()) {
        WRITE_LOG(L"install package not right. and try");
        model.realDownloadPlayer();
        return false;
    }
    WRITE_LOG(L"install package is right.");
    const std::wstring package = model.getPackagePath();
    // The download lies beside the target under an added ".curl". Moving it first means the
    // signature is checked on the file at the package path, and an older package there is
    // replaced.
    if (!utility::ufile::moveFile(package + L".curl", package, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        WRITE_LOG(L"package not moved. and try");
        model.realDownloadPlayer();
        return false;
    }
    // The size check above says nothing about what the file is: the package
    // runs elevated, so the file that runs must carry the publisher's
    // signature.
    if (!verifyEmbeddedSigner(package)) {
        WRITE_LOG(L"package signature refused. and try");
        // A refused file must not stay under the package's name while the engine downloads again.
        utility::ufile::removeFile(package);
        model.realDownloadPlayer();
        return false;
    }
    installTick.stop();
    model.startInstallPlayer();
    startInstallAnimation(false);
    // Shows a first movement at once; the animation's own first tick then shows 3.
    setProgressValue(L"installprogressbar", 1);
    return false;
}
