#pragma once

#include "ui/core/control/control_ui.h"

// The installer's own control creator, which the layout builder asks for every
// element tag it does not know itself: "HXImageControl" (exactly, letter case
// included) gives a new picture control owned by the tree that asked; any
// other tag null.
SkinUI::CControlUI* createInstallerControl(const wchar_t* tag);
