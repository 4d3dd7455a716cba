/*
 * Opens message boxes and fills in their icon, title, content and buttons. The notice and choice
 * functions come in pairs: the overload without an icon image adds the notice icon and forwards to
 * the other, which calls showBox. showPromptBox skips showBox and returns the box itself, so that
 * its caller can add to it. Every function returns without waiting for an answer, which arrives
 * later through the callbacks of the buttons or the close button.
 */
#include "downloader/app/msg/message_box_functions.h"

#include <initializer_list>
#include <map>

#include "downloader/app/msg/box_registry.h"

namespace msg {
namespace {

constexpr wchar_t kBoxLayout[] = L"common/xml_messagebox_noicon.xml";
constexpr wchar_t kPromptBoxLayout[] = L"common/xml_messageboxex.xml";
constexpr int kNoticeIconType = 0;

// PostQuitMessage posts to the calling thread's queue, so this has to run on the thread whose
// message loop is to end.
void endMessageLoop() { ::PostQuitMessage(0); }

// Registers the content and opens the box with its title and content; null
// when a box with the content is open or the window cannot be made.
IMessageBox* openBox(const wchar_t* layout, HWND owner, const std::wstring* iconImage, const std::wstring& title,
                     const std::wstring& content)
{
    // Registering comes before the window is made and doubles as the duplicate test: a second
    // request with the same content stops here, even if its title or buttons differ.
    if (!registerBoxText(content)) {
        return nullptr;
    }
    IMessageBox* box = showMessageBox(layout, owner);
    if (box == nullptr) {
        // Without this, a window that failed to open would leave its text registered and block
        // later requests for the same message.
        unregisterBoxText(content);
        return nullptr;
    }
    // A null pointer leaves the layout's icon alone, whereas an empty string is passed on and
    // means no icon.
    if (iconImage != nullptr) {
        box->setIcon(*iconImage);
    }
    box->setTitle(title);
    box->setContent(content);
    return box;
}

// The button pointers are used only until this function returns, so callers may pass temporaries
// such as the result of makeConfirmButton.
void showBox(HWND owner, std::initializer_list<const MessageBoxButton*> buttons, const std::wstring& iconImage,
             const std::wstring& title, const std::wstring& content, const std::function<void()>& onClose)
{
    IMessageBox* box = openBox(kBoxLayout, owner, &iconImage, title, content);
    if (box == nullptr) {
        return;
    }
    // An empty function, which is what nullptr becomes here, sets no close callback.
    if (onClose) {
        box->setCloseCallback(onClose);
    }
    // The order of the list is the order on screen, from left to right.
    for (const MessageBoxButton* button : buttons) {
        box->addButton(*button);
    }
}

}  // namespace

std::wstring iconImageForType(int type)
{
    static const std::map<int, std::wstring> icons = {
        {0, L"common/msg_noice48.png"},
        {1, L"common/msg_noice48.png"},
        {2, L"common/msg_noice48.png"},
        {3, L"common/msg_ok48.png"},
    };
    // Looked up with find, so an unlisted type such as 4 gives an empty string and the map stays
    // unchanged.
    const auto found = icons.find(type);
    return found != icons.end() ? found->second : std::wstring();
}

void showNoticeBox(HWND owner, const MessageBoxButton& button, std::wstring iconImage, std::wstring title,
                   std::wstring content)
{
    showBox(owner, {&button}, iconImage, title, content, nullptr);
}

void showNoticeBox(HWND owner, const MessageBoxButton& button, std::wstring title, std::wstring content)
{
    showNoticeBox(owner, button, iconImageForType(kNoticeIconType), std::move(title), std::move(content));
}

void showNoticeBoxQuitOnClose(HWND owner, const MessageBoxButton& button, std::wstring iconImage, std::wstring title,
                              std::wstring content)
{
    // Only the close callback ends the message loop; the button runs just its own action, so a
    // caller who wants it to quit as well must say so in onClick.
    showBox(owner, {&button}, iconImage, title, content, endMessageLoop);
}

void showNoticeBoxQuitOnClose(HWND owner, const MessageBoxButton& button, std::wstring title, std::wstring content)
{
    showNoticeBoxQuitOnClose(owner, button, iconImageForType(kNoticeIconType), std::move(title), std::move(content));
}

void showChoiceBox(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second, std::wstring iconImage,
                   std::wstring title, std::wstring content)
{
    showBox(owner, {&first, &second}, iconImage, title, content, nullptr);
}

void showChoiceBox(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second, std::wstring title,
                   std::wstring content)
{
    showChoiceBox(owner, first, second, iconImageForType(kNoticeIconType), std::move(title), std::move(content));
}

void showChoiceBoxQuitOnClose(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second,
                              std::wstring iconImage, std::wstring title, std::wstring content)
{
    showBox(owner, {&first, &second}, iconImage, title, content, endMessageLoop);
}

void showChoiceBoxQuitOnClose(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second,
                              std::wstring title, std::wstring content)
{
    showChoiceBoxQuitOnClose(owner, first, second, iconImageForType(kNoticeIconType), std::move(title),
                             std::move(content));
}

void showChoiceBoxWithClose(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second,
                            std::wstring iconImage, std::wstring title, std::wstring content,
                            const std::function<void()>& onClose)
{
    showBox(owner, {&first, &second}, iconImage, title, content, onClose);
}

void showChoiceBoxWithClose(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second,
                            std::wstring title, std::wstring content, const std::function<void()>& onClose)
{
    showChoiceBoxWithClose(owner, first, second, iconImageForType(kNoticeIconType), std::move(title),
                           std::move(content), onClose);
}

// Null has to be handled by the caller, as it is the normal result while the same content is
// already shown. Otherwise the box comes back with its button added, and the box still owns
// itself.
IMessageBox* showPromptBox(HWND owner, const MessageBoxButton& button, std::wstring title, std::wstring content)
{
    IMessageBox* box = openBox(kPromptBoxLayout, owner, nullptr, title, content);
    if (box != nullptr) {
        box->addButton(button);
    }
    return box;
}

}  // namespace msg
