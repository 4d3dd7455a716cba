#pragma once

#include <functional>
#include <string>

#include "downloader/app/msg/owner_turn.h"
#include "ui/core/window/window_impl_base.h"

// The popup shown when every download route of the package failed: retry,
// download through the web browser, or leave the installer. Its owner learns
// on closing whether a retry was asked for. Created on the heap by its owner
// (who sets the callback, creates, centres and shows it); it deletes itself
// once its window is destroyed.
class DownloaderErrorBox : public SkinUI::WindowImplBase {
public:
    DownloaderErrorBox() = default;

    const wchar_t* GetRegisteredClassName() const override { return L"DownloaderErrorBox"; }
    UINT GetClassStyleBits() const override { return CS_VREDRAW | CS_HREDRAW; }
    void AfterWindowDestroyed(HWND window) override;
    void InitWindow() override {}
    const wchar_t* GetLayoutFolder() const override { return L""; }
    const wchar_t* GetLayoutFileName() const override { return L"downloaderErrorBox.xml"; }
    LRESULT HandleDefaultKey(UINT) override { return 0; }
    // The system's close (Alt+F4, the system menu) is the title-bar
    // button's; every close gives the owner back before the window goes.
    LRESULT HandleClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    const SkinUI::UINotifyMap* GetNotifyMapTable() const override;

    // Shows the created box over its owner, or keeps it waiting while
    // another box holds the owner.
    void showInTurn();
    // A second request for the box: shows it again when it is its turn.
    void showAgain() { turn_.bringForward(); }

    void setCloseCallback(std::function<void(bool retry)> callback) { closeCallback_ = std::move(callback); }
    // Replaces the first line (what failed); once the window exists.
    void setDescription(const std::wstring& text);

    void onRetryClicked(SkinUI::UINotifyRecord& record);
    void onCancelClicked(SkinUI::UINotifyRecord& record);
    void onBrowserClicked(SkinUI::UINotifyRecord& record);

private:
    ~DownloaderErrorBox() override = default;
    // Closes the box and ends the program; the callback hears no retry.
    void quit();

    std::function<void(bool)> closeCallback_;
    bool retry_ = false;
    msg::OwnerTurn turn_;
};
