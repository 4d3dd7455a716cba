#pragma once

#include "ui/core/control/control_ui.h"

namespace SkinUI {

// Makes the control of a standard layout tag ("Label", "Button", "Option",
// "CheckBox", "Progress"; spelt as the layout builder accepts them, so
// without regard to case), or answers null.
CControlUI* CreateStandardControl(const wchar_t* tag);

// Makes the standard controls known to every layout builder of the process,
// through the manager's control creators. Registers once however often it is
// called.
void RegisterStandardControls();

}  // namespace SkinUI
