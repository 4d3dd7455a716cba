/*
 * Runs the popup that offers a retry, the browser or the way out, and tells its creator the choice
 * when it goes. Retry sets a flag and posts a close; cancelling and the system's close both go
 * through quit(), which also ends the message loop. The flag reaches the callback once the window
 * is destroyed, just before the object deletes itself.
 */
#include "downloader/app/boxes/downloader_error_box.h"

#include "downloader/app/boxes/downloader_box.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/window/notify_map.h"

namespace {

const SkinUI::UINotifyMapEntry kErrorBoxEntries[] = {
    SkinUI::NotifyEntryForRecord(L"click", L"tryBtn", &DownloaderErrorBox::onRetryClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"browserBtn", &DownloaderErrorBox::onBrowserClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"btnCancel", &DownloaderErrorBox::onCancelClicked),
    SkinUI::NotifyTableEnd(),
};

// WM_CLOSE's code when the system asks; the box's own roads close with 1.
constexpr WPARAM kSystemCloseCode = 0;

}  // namespace

// The owner is read from the window itself, so the window must have been created first.
void DownloaderErrorBox::showInTurn() { turn_.join(::GetWindow(GetHWND(), GW_OWNER), GetHWND()); }

LRESULT DownloaderErrorBox::HandleClose(UINT, WPARAM wParam, LPARAM, bool& handled)
{
    // The system's close is swallowed and replaced by quit(), whose own close carries 1 and so
    // takes the path below; with equal codes each close would only post another.
    if (wParam == kSystemCloseCode) {
        quit();
        handled = true;
        return 0;
    }
    turn_.leave();
    return DeclineMessage(handled);
}

void DownloaderErrorBox::AfterWindowDestroyed(HWND window)
{
    WindowImplBase::AfterWindowDestroyed(window);
    if (closeCallback_) {
        closeCallback_(retry_);
    }
    delete this;
}

const SkinUI::UINotifyMap* DownloaderErrorBox::GetNotifyMapTable() const
{
    static const SkinUI::UINotifyMap map = {WindowImplBase::GetNotifyMapTable(), kErrorBoxEntries};
    return &map;
}

void DownloaderErrorBox::setDescription(const std::wstring& text)
{
    if (SkinUI::CControlUI* label = Manager().ControlByName(L"descriptlabel")) {
        label->SetDisplayText(text.c_str());
    }
}

void DownloaderErrorBox::onRetryClicked(SkinUI::UINotifyRecord&)
{
    retry_ = true;
    PostClose(1);
}

void DownloaderErrorBox::onCancelClicked(SkinUI::UINotifyRecord&) { quit(); }

void DownloaderErrorBox::quit()
{
    PostClose(1);
    ::PostQuitMessage(0);
}

// Posts no close, so the box stays open for a retry or cancel afterwards.
void DownloaderErrorBox::onBrowserClicked(SkinUI::UINotifyRecord&) { DownloaderBox::openBrowserDownload(); }
