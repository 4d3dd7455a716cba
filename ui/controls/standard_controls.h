#pragma once

#include "ui/core/control/control_ui.h"

namespace SkinUI {

// Makes the control of a standard layout tag ("Label", "Button", "Option",
// "CheckBox", "Progress", "Text", "Slider", "Sliderex", "DateTime",
// "GifAnim", "TransBkContainer", "ActiveX", "WebBrowser"; spelt as the layout builder accepts them, so
// without regard to case), or answers null.
CControlUI* CreateStandardControl(const wchar_t* tag);

// Makes the standard controls, and the tab layout, edit box and rich edit
// (CreateInputControl), known to every layout builder of the process,
// through the manager's control creators. Registers once however often it is
// called.
void RegisterStandardControls();

}  // namespace SkinUI
