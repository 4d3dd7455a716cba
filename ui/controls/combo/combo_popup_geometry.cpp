/*
 * Works out the drop-down's screen rectangle and first scroll value from plain numbers. The list
 * is first laid over the combo, then moved against the top-level window's edges, and finally
 * placed above the combo if it would pass the work area.
 */
#include "ui/controls/combo/combo_popup_geometry.h"

#include <algorithm>

namespace SkinUI {

namespace {

// Unscaled margins between the list and the top-level window's edges.
constexpr int kWindowMargin = 30;

// A drop box width of 0 or less means the combo's own width.
LONG RightEdge(const ComboPopupInput& in) { return in.dropBox.cx > 0 ? in.owner.left + in.dropBox.cx : in.owner.right; }

}  // namespace

ComboPopupPlan PlanComboPopup(const ComboPopupInput& in)
{
    const RECT& o = in.owner;
    const int cy = in.dropBox.cy;
    const int height = std::min(in.itemsHeight + 2 * in.pad, cy);
    // With the combo's bottom at 224 and selectedBottom 48 the list starts at 176, which puts the
    // selected item over the combo.
    RECT r = {o.left, o.bottom - std::min(in.selectedBottom, cy), RightEdge(in), 0};
    r.bottom = r.top + height;
    OffsetRect(&r, in.clientToScreen.x, in.clientToScreen.y);

    ComboPopupPlan plan;
    const RECT& w = in.topWindow;
    if (r.top < w.top + kWindowMargin) {
        plan.shift = in.shiftForSelection + (w.top + kWindowMargin - r.top);
        OffsetRect(&r, 0, w.top + kWindowMargin - r.top);
    }
    const LONG rectHeight = r.bottom - r.top;
    if (r.bottom + kWindowMargin > w.bottom && rectHeight + 2 * kWindowMargin < w.bottom - w.top) {
        plan.shift = w.bottom - r.bottom;
        r.top = w.bottom - rectHeight;
        r.bottom = w.bottom - kWindowMargin;
    }
    if (r.bottom > in.workArea.bottom) {
        r = RECT{o.left, o.top - height, RightEdge(in), o.top};
        OffsetRect(&r, in.clientToScreen.x, in.clientToScreen.y);
    }
    plan.rect = r;
    // With pad 4, no shift, selectedBottom 200 and a limit of 150, this gives 8 + 200 - 150 = 58,
    // the scroll needed to bring the selected item into view.
    const int overflow = 2 * in.pad + plan.shift + in.selectedBottom - cy;
    plan.pendingScrollY = overflow > 0 ? overflow : 0;
    return plan;
}

}  // namespace SkinUI
