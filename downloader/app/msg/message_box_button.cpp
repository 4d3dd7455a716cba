/*
 * Builds the confirm button, using the key itself as its label when no language text exists.
 */
#include "downloader/app/msg/message_box_button.h"

#include "ui/core/manager/ui_manager.h"

namespace msg {

MessageBoxButton makeConfirmButton(std::function<void()> onClick)
{
    constexpr wchar_t kKey[] = L"confirm";
    const wchar_t* text = SkinUI::CUIManager::LanguageText(kKey);
    // A missing text is registered under its own key, then looked up again.
    if (text == nullptr) {
        SkinUI::CUIManager::SetLanguageText(kKey, kKey);
        text = SkinUI::CUIManager::LanguageText(kKey);
    }
    return MessageBoxButton(text != nullptr ? text : kKey, std::move(onClick), true);
}

}  // namespace msg
