#pragma once

namespace SkinUI {

class CControlUI;

// New controls of the framework's own classes, for the factory table.
CControlUI* MakeControl();
CControlUI* MakeContainer();
CControlUI* MakeVerticalLayout();
CControlUI* MakeHorizontalLayout();
CControlUI* MakeTileLayout();
CControlUI* MakeChildLayout();
CControlUI* MakeScrollBar();

}  // namespace SkinUI
