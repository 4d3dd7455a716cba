#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "downloader/app/msg/message_box_button.h"

namespace msg {

// A skinned message box as its callers configure it. The caller does not
// wait for it, but the box holds its owner window while it is shown, and a
// box asked for meanwhile waits for its turn (OwnerTurn). The box owns
// itself: it is deleted after its window is gone, so a caller never keeps the
// pointer past the callbacks.
class IMessageBox {
public:
    // Empty: no icon and a 340 px message; otherwise the icon's image.
    virtual void setIcon(const std::wstring& imagePath) = 0;
    virtual void setTitle(const std::wstring& text) = 0;
    // The message, centred and wrapped; the box grows by the lines it needs.
    virtual void setContent(const std::wstring& text) = 0;
    // The message with the number of lines the caller knows it takes.
    virtual void setContentLines(const std::wstring& text, int lines) = 0;
    // Runs when the title bar's close button is clicked, or the system closes
    // the box (Alt+F4, the system menu).
    virtual void setCloseCallback(std::function<void()> onClose) = 0;
    // Adds a button to the right of those added before.
    virtual void addButton(const MessageBoxButton& button) = 0;
    virtual void addRemoteButton(const MessageBoxButton& button) = 0;
    // Shows the no-more-prompt check box; the callback hears its state when
    // the box closes through a button or the close button.
    virtual void setNoMorePromptCallback(std::function<void(bool)> onNoMorePrompt) = 0;
    // Shows the link button over the given rectangle of the message area.
    virtual void setLink(int x, int y, int width, int height, std::function<void()> onLink) = 0;

protected:
    ~IMessageBox() = default;
};

// Opens a box on the layout (a path inside the skin) centred over the owner.
IMessageBox* showMessageBox(const wchar_t* layoutFileName, HWND owner);

}  // namespace msg
