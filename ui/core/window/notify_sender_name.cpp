/*
 * Reads the sending control's name, or gives empty text without a sender.
 */
#include "ui/core/control/control_ui.h"
#include "ui/core/window/notify_pump.h"

namespace SkinUI {

CUIString NotifySenderName(const UINotifyRecord& record)
{
    return record.sender != nullptr ? record.sender->GetControlName() : CUIString();
}

}  // namespace SkinUI
