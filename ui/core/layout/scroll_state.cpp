/*
 * Turns a scroll bar, which may be null, into the plain value and range the layout arithmetic
 * uses.
 */
#include "ui/core/layout/scroll_state.h"

#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

LayoutScrollState ScrollStateOf(const CScrollBarUI* bar)
{
    if (bar == nullptr || !bar->IsShown()) {
        return LayoutScrollState{};
    }
    return LayoutScrollState{true, bar->GetScrollValue(), bar->GetValueRange()};
}

}  // namespace SkinUI
