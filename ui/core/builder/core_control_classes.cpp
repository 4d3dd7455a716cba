/*
 * Holds one small maker per framework control class, so that the factory table can store plain
 * function pointers without including the class headers. Each call allocates a new control, which
 * the caller then owns and must place or dispose of.
 */
#include "ui/core/builder/core_control_classes.h"

#include "ui/core/container/container_ui.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/layout/horizontal_layout_ui.h"
#include "ui/core/layout/tile_layout_ui.h"
#include "ui/core/layout/vertical_layout_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

CControlUI* MakeControl() { return new CControlUI(); }
CControlUI* MakeContainer() { return new CContainerUI(); }
CControlUI* MakeVerticalLayout() { return new CVerticalLayoutUI(); }
CControlUI* MakeHorizontalLayout() { return new CHorizontalLayoutUI(); }
CControlUI* MakeTileLayout() { return new CTileLayoutUI(); }
CControlUI* MakeScrollBar() { return new CScrollBarUI(); }
// The child layout is not built yet: its tag reaches the creators.
CControlUI* MakeChildLayout() { return nullptr; }

}  // namespace SkinUI
