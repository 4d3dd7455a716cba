#pragma once

#include "downloader/app/msg/message_box_button.h"
#include "ui/controls/button/button_ui.h"

namespace msg {

// A button of a message box's bottom row. It answers the interface name
// "Selection", by which the box tells its buttons from the other controls,
// and carries the descriptor whose action the box runs when it is clicked.
class CSelectionUI : public SkinUI::CButtonUI {
public:
    static constexpr wchar_t kInterfaceName[] = L"Selection";

    explicit CSelectionUI(MessageBoxButton button);
    ~CSelectionUI() override;

    void* LookupInterface(const wchar_t* name) override;

    const MessageBoxButton& descriptor() const { return button_; }

private:
    MessageBoxButton button_;
};

// The same button for actions that reach beyond the installer.
class CSelectionUIRemote : public CSelectionUI {
public:
    using CSelectionUI::CSelectionUI;
};

}  // namespace msg
