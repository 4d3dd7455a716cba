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

}  // namespace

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

void DownloaderErrorBox::onCancelClicked(SkinUI::UINotifyRecord&)
{
    PostClose(1);
    ::PostQuitMessage(0);
}

void DownloaderErrorBox::onBrowserClicked(SkinUI::UINotifyRecord&) { DownloaderBox::openBrowserDownload(); }
