/*
 * Runs the quit popup from creation to self-deletion. showBox makes the box on the heap, records
 * it as the open one, creates its window, fits texts and size to the mode and joins the queue for
 * the owner window. Clicks come in through the entry table, and both the quit and the stay handler
 * end in a posted close. HandleClose then gives up the turn, and AfterWindowDestroyed runs the
 * callback that clears the open-box pointer before the object deletes itself.
 */
#include "downloader/app/boxes/downloader_box.h"

#include "downloader/app/boxes/box_outside.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/window/notify_map.h"
#include "utility/log/log.h"
#include "utility/system/display_catch_up.h"

namespace {

DownloaderBox* openBox = nullptr;

const SkinUI::UINotifyMapEntry kDownloaderBoxEntries[] = {
    SkinUI::NotifyEntryForRecord(L"click", L"btnLeft", &DownloaderBox::onQuitClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"btnRight", &DownloaderBox::onStayClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"btnSure", &DownloaderBox::onStayClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"browserDownloadBtn", &DownloaderBox::onBrowserDownloadClicked),
    SkinUI::NotifyTableEnd(),
};

const wchar_t* cancelReason(int mode)
{
    // Mode 0 and every value without a case of its own report "normal".
    switch (mode) {
    case 1:
        return L"downloading";
    case 3:
        return L"installed";
    default:
        return L"normal";
    }
}

// The owner's window while it still exists: a box may outlive it.
HWND liveWindow(HWND window) { return window != nullptr && ::IsWindow(window) ? window : nullptr; }

}  // namespace

void DownloaderBox::showBox(IDownloaderBoxOwner* owner, int mode)
{
    // The older box is only asked to close and may still exist while the new one is built, so the
    // pointer moves on at once instead of waiting for that box's callback.
    if (openBox != nullptr) {
        openBox->PostClose(1);
        openBox = nullptr;
    }
    auto* box = new DownloaderBox;
    openBox = box;
    // Only this box is forgotten: an older one closing later leaves the newer current.
    box->closeCallback_ = [box] {
        if (openBox == box) {
            openBox = nullptr;
        }
    };
    const HWND ownerWindow = owner != nullptr ? liveWindow(owner->boxOwnerWindow()) : nullptr;
    if (box->CreateSkinWindow(ownerWindow, L"", 0, 0) == nullptr) {
        WRITE_LOG(L"quit box not created");
        return;
    }
    // Needs the created window, since it looks up controls by name, and comes before the centring
    // because mode 1 changes the window's size.
    box->setMode(mode);
    box->owner_ = owner;
    box->CenterOnOwner();
    // A box that is closing still holds the owner: this one shows when it is gone.
    box->turn_.join(ownerWindow, box->GetHWND());
}

DownloaderBox* DownloaderBox::currentBox() { return openBox; }

void DownloaderBox::openBrowserDownload()
{
    BoxOutside::current().openUrl(HXDownloaderModel::instance().getBrowserDownloadUrl());
}

void DownloaderBox::AfterWindowDestroyed(HWND window)
{
    WindowImplBase::AfterWindowDestroyed(window);
    // Must run before the delete: the callback is a member, and it compares this box's address
    // with the open one.
    if (closeCallback_) {
        closeCallback_();
    }
    delete this;
}

LRESULT DownloaderBox::HandleClose(UINT, WPARAM, LPARAM, bool& handled)
{
    // Done while the popup still exists: if the owner were still disabled when the popup is
    // destroyed, Windows could activate another program's window instead.
    turn_.leave();
    return DeclineMessage(handled);
}

const SkinUI::UINotifyMap* DownloaderBox::GetNotifyMapTable() const
{
    static const SkinUI::UINotifyMap map = {WindowImplBase::GetNotifyMapTable(), kDownloaderBoxEntries};
    return &map;
}

void DownloaderBox::setButtonText(const wchar_t* name, const wchar_t* text)
{
    // A control the layout doesn't have is passed over.
    if (SkinUI::CControlUI* control = manager_.ControlByName(name)) {
        control->SetDisplayText(text);
    }
}

void DownloaderBox::setShown(const wchar_t* name, bool shown)
{
    if (SkinUI::CControlUI* control = manager_.ControlByName(name)) {
        control->SetShown(shown);
    }
}

void DownloaderBox::setMode(int mode)
{
    // Remembered for every mode, because the quit handler derives the cancel reason from it; modes
    // other than 0 and 1 leave the layout's texts and size as they are.
    mode_ = mode;
    if (mode == 0) {
        setButtonText(L"btnLeft", L"确定");
        setButtonText(L"btnRight", L"取消");
        setButtonText(L"btnSure", L"确定");
    } else if (mode == 1) {
        setShown(L"descriptlabel", false);
        setShown(L"quitDownloadLayout", true);
        setButtonText(L"btnLeft", L"退出");
        setButtonText(L"btnRight", L"继续下载");
        if (BoxOutside::current().isWindows11()) {
            SetWindowSizeScaled(400, 204);
        } else {
            SetWindowSizeScaled(436, 240);
        }
    }
}

void DownloaderBox::onQuitClicked(SkinUI::UINotifyRecord&)
{
    ::ShowWindow(GetHWND(), SW_HIDE);
    if (owner_ != nullptr) {
        if (const HWND shadow = liveWindow(owner_->boxOwnerShadowWindow())) {
            ::ShowWindow(shadow, SW_HIDE);
        }
        if (const HWND ownerWindow = liveWindow(owner_->boxOwnerWindow())) {
            ::ShowWindow(ownerWindow, SW_HIDE);
        }
    }
    // Gone from the screen before the report and the exit work.
    utility::usystem::letDisplayCatchUp();
    BoxOutside& outside = BoxOutside::current();
    // Queued before wakeReporter below, so that the wake finds the event.
    outside.reportUserCancel(cancelReason(mode_));
    if (mode_ == 1) {
        HXDownloaderModel& engine = HXDownloaderModel::instance();
        engine.setDeletePackage(true);
        engine.setQuitWhileDownloading(true);
    }
    outside.wakeReporter();
    // WM_QUIT is handed out only when no posted message is left, so the close posted first is
    // still dispatched by the message loop.
    PostClose(1);
    ::PostQuitMessage(0);
}

void DownloaderBox::onStayClicked(SkinUI::UINotifyRecord&)
{
    // Enabled by leaving the turn, unless another box waits for it.
    turn_.leave();
    if (owner_ != nullptr) {
        if (const HWND ownerWindow = liveWindow(owner_->boxOwnerWindow())) {
            ::BringWindowToTop(ownerWindow);
            ::ShowWindow(ownerWindow, SW_SHOW);
        }
    }
    // This close reaches HandleClose, which leaves the turn a second time, so leave() has to bear
    // repeated calls.
    PostClose(1);
}

void DownloaderBox::onBrowserDownloadClicked(SkinUI::UINotifyRecord&) { openBrowserDownload(); }
