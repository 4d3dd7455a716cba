#pragma once

#include <functional>

#include "downloader/app/msg/owner_turn.h"
#include "ui/core/window/window_impl_base.h"

// What the quit box needs of the window it asks for: that window and the
// shadow frame behind it (null when there is none).
class IDownloaderBoxOwner {
public:
    virtual HWND boxOwnerWindow() const = 0;
    virtual HWND boxOwnerShadowWindow() const = 0;

protected:
    ~IDownloaderBoxOwner() = default;
};

// The popup that asks whether to leave the installer. Its wording follows the
// engine's state the owner gives as mode: 0 idle, 1 downloading, 3 installed,
// anything else the plain wording. Confirming reports the cancellation and
// ends the program; declining brings the owner back. One box is open at a
// time; it deletes itself once its window is destroyed.
class DownloaderBox : public SkinUI::WindowImplBase {
public:
    static void showBox(IDownloaderBoxOwner* owner, int mode);
    // The open box, or null.
    static DownloaderBox* currentBox();
    // Opens the engine's browser download address; the error box shares it.
    static void openBrowserDownload();

    const wchar_t* GetRegisteredClassName() const override { return L"DownloaderBox"; }
    UINT GetClassStyleBits() const override { return CS_VREDRAW | CS_HREDRAW; }
    void AfterWindowDestroyed(HWND window) override;
    void InitWindow() override {}
    const wchar_t* GetLayoutFolder() const override { return L""; }
    const wchar_t* GetLayoutFileName() const override { return L"downloaderbox.xml"; }
    LRESULT HandleDefaultKey(UINT) override { return 0; }
    // Every close (the buttons, the title-bar button, Alt+F4, the system
    // menu) gives the owner back before the window goes.
    LRESULT HandleClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    const SkinUI::UINotifyMap* GetNotifyMapTable() const override;

    void setMode(int mode);
    int mode() const { return mode_; }

    void onQuitClicked(SkinUI::UINotifyRecord& record);
    void onStayClicked(SkinUI::UINotifyRecord& record);
    void onBrowserDownloadClicked(SkinUI::UINotifyRecord& record);

private:
    DownloaderBox() = default;
    ~DownloaderBox() override = default;

    void setButtonText(const wchar_t* name, const wchar_t* text);
    void setShown(const wchar_t* name, bool shown);

    std::function<void()> closeCallback_;
    IDownloaderBoxOwner* owner_ = nullptr;
    int mode_ = 0;
    msg::OwnerTurn turn_;
};
