/*
 * Opens a layout pass by storing the bounds and then reading the content area that follows from
 * them, and turns scroll bars into plain numbers for the layout arithmetic.
 */
#include "ui/core/layout/layout_pass.h"

#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

LayoutScrollState ScrollStateOf(const CScrollBarUI* bar)
{
    if (bar == nullptr || !bar->IsShown()) {
        return LayoutScrollState{};
    }
    return LayoutScrollState{true, bar->GetScrollValue(), bar->GetValueRange()};
}

bool BeginLayoutPass(CContainerUI& container, const RECT& bounds, bool invalidate, RECT& content)
{
    // The qualified call bypasses virtual dispatch; a plain SetBounds would land back in the
    // layout override that called this function and recurse.
    container.CControlUI::SetBounds(bounds, invalidate);
    content = container.CContainerUI::GetContentRect();
    if (container.CContainerUI::GetChildCount() == 0) {
        container.ArrangeScrollBars(content, 0, 0);
        return false;
    }
    return true;
}

}  // namespace SkinUI
