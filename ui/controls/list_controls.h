#pragma once

#include "ui/core/control/control_ui.h"

namespace SkinUI {

// The layout builder's creator for the list family ("List", "ListHeader",
// "ListHeaderItem", the four list elements), the combo box ("Combo",
// "ComboBox") and the tree ("TreeView", "Tree", "TreeNode"), compared as the
// builder compares tags; null for any other tag.
CControlUI* CreateListControl(const wchar_t* tag);

// Makes CreateListControl known to every layout builder of the process, once.
void RegisterListControls();

}  // namespace SkinUI
