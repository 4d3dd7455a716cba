#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "downloader/app/msg/message_box.h"
#include "downloader/app/msg/owner_turn.h"
#include "ui/core/window/window_impl_base.h"

namespace SkinUI {
class CControlUI;
}

namespace msg {

// The message box's window: a popup over its owner built from a message-box
// layout. It deletes itself after its window is destroyed and then takes its
// text out of the registry of open boxes.
class MessageBoxWindow : public SkinUI::WindowImplBase, public IMessageBox {
public:
    MessageBoxWindow(HWND owner, const wchar_t* layoutFileName);
    ~MessageBoxWindow() override;

    // ---- SkinUI::WindowImplBase ----
    const wchar_t* GetRegisteredClassName() const override;
    UINT GetClassStyleBits() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AfterWindowDestroyed(HWND window) override;
    void InitWindow() override;
    const wchar_t* GetLayoutFolder() const override;
    const wchar_t* GetLayoutFileName() const override;
    LRESULT HandleDefaultKey(UINT key) override;
    LRESULT HandleClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void ReceiveNotification(SkinUI::UINotifyRecord& record) override;

    // ---- IMessageBox ----
    void setIcon(const std::wstring& imagePath) override;
    void setTitle(const std::wstring& text) override;
    void setContent(const std::wstring& text) override;
    void setContentLines(const std::wstring& text, int lines) override;
    void setCloseCallback(std::function<void()> onClose) override;
    void addButton(const MessageBoxButton& button) override;
    void addRemoteButton(const MessageBoxButton& button) override;
    void setNoMorePromptCallback(std::function<void(bool)> onNoMorePrompt) override;
    void setLink(int x, int y, int width, int height, std::function<void()> onLink) override;

    void notifyNoMorePrompt();
    // Shows the box when no other box holds its owner; otherwise it waits
    // hidden for its turn.
    void showInTurn();

private:
    void showContentText(const std::wstring& text);
    // Grows the window downwards to the height and the root layout to the
    // height the message's lines need.
    void growForLines(int windowHeight, int lines);
    void insertButton(SkinUI::CControlUI* button);
    // The title-bar button's road, which the system's close (Alt+F4, the
    // system menu) takes too: out of sight and out of the owner's way first,
    // then the option's state and the close callback.
    void takeCloseRoad();
    void hideWithoutActivating();
    bool windowGone() const { return GetHWND() == nullptr; }

    std::function<void()> closeCallback_;
    std::wstring content_;
    HWND owner_;
    SkinUI::CUIString layoutFileName_;
    std::function<void(bool)> noMorePromptCallback_;
    std::function<void()> linkCallback_;
    bool noMorePrompt_ = false;
    OwnerTurn turn_;
    // Messages being handled: a box whose window is destroyed inside one (a
    // button's action that closes the owner takes its popups along) is
    // deleted once the outermost returns, not under the control that raised
    // the click.
    int messageDepth_ = 0;
    bool deleteWhenUnwound_ = false;
};

// Makes a box for the owner and layout and creates its window over the owner
// (not yet shown); null when the window cannot be created.
MessageBoxWindow* createMessageBoxWindow(HWND owner, const wchar_t* layoutFileName);

// The open box whose window this is, or null.
MessageBoxWindow* findMessageBoxWindow(HWND window);

}  // namespace msg
