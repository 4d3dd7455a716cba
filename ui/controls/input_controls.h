#pragma once

#include "ui/core/control/control_ui.h"

namespace SkinUI {

// The layout builder's creator for the tab layout, the edit box and the rich
// edit: a new control for "TabLayout", "Edit" or "RichEdit" (compared
// without regard to case, as the builder compares tags), null for any other
// tag. Registered with CUIManager::AddControlCreator.
CControlUI* CreateInputControl(const wchar_t* tag);

}  // namespace SkinUI
