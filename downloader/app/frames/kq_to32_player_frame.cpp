/*
 * Drives the spinner and the window's closing from one timer. InitWindow starts it and makes the
 * first tick by hand, so an image shows at once.
 */
#include "downloader/app/frames/kq_to32_player_frame.h"

#include <cwchar>

#include "downloader/engine/model/hx_downloader_model.h"
#include "ui/core/control/control_ui.h"
#include "utility/log/log.h"

KQTo32PlayerFrame::KQTo32PlayerFrame()
    : versionSource_([] { return HXDownloaderModel::instance().getVersion(); })
{
}

void KQTo32PlayerFrame::AfterWindowDestroyed(HWND window)
{
    // Stopped first, because the timer calls a member function of the object deleted below.
    loadingTimer_.stop();
    WindowImplBase::AfterWindowDestroyed(window);
    if (closeCallback_) {
        closeCallback_();
    }
    delete this;
}

void KQTo32PlayerFrame::InitWindow()
{
    if (!loadingTimer_.start(kTickMs, makeMemberFuncRunable(this, &KQTo32PlayerFrame::loadingTick))) {
        WRITE_LOG(L"loading timer not started");
    }
    // The tick counts up before drawing, so 0 makes the first image number 1.
    frameNumber_ = 0;
    loadingTick();
}

void KQTo32PlayerFrame::loadingTick()
{
    if (++frameNumber_ > kFrameCount) {
        frameNumber_ = 1;
    }
    wchar_t image[256];
    swprintf(image, sizeof(image) / sizeof(image[0]), L"loading\\%d.png", frameNumber_);
    if (SkinUI::CControlUI* spinner = manager_.ControlByName(L"msgiconimage")) {
        spinner->SetBackImage(image);
    }
    elapsedMs_ += static_cast<int>(kTickMs);
    // Time is counted in ticks of 60 ms: the version is first asked for at tick 34 (2040), and
    // tick 134 (8040) closes without one.
    if (elapsedMs_ > kVersionWaitMs && !versionSource_().empty()) {
        PostClose(1);
    }
    if (elapsedMs_ > kGiveUpMs) {
        PostClose(1);
    }
}
