#pragma once

#include <functional>
#include <string>

namespace msg {

// One button of a message box's bottom row and what clicking it runs.
struct MessageBoxButton {
    MessageBoxButton() = default;
    MessageBoxButton(std::wstring buttonText, std::function<void()> clickAction, bool isPrimary)
        : text(std::move(buttonText)), onClick(std::move(clickAction)), primary(isPrimary)
    {
    }

    std::wstring text;
    std::function<void()> onClick;  // may be empty: the button only closes the box
    bool primary = false;           // drawn in the confirm style
};

// The primary button labelled with the language text of "confirm".
MessageBoxButton makeConfirmButton(std::function<void()> onClick);

}  // namespace msg
