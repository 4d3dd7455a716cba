/*
 * Places children inside the container and moves them along with it. SetBounds handles the
 * container's own rectangle first, since the child area is derived from position_, then gives the
 * shown non-floating children the same top left corner; floating ones go through
 * PlaceFloatingChild. GetContentRect is the part that can be seen, while SetBounds lays out over
 * the larger scrolled area.
 */
#include <algorithm>

#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// The maximum is applied last and wins when the limits conflict: Clamp(50, 80, 60) is 60.
int Clamp(int size, int minimum, int maximum) { return std::min(std::max(size, minimum), maximum); }

RECT InsetArea(const RECT& position, const RECT& inset)
{
    return RECT{position.left + inset.left, position.top + inset.top, position.right - inset.right,
                position.bottom - inset.bottom};
}

}  // namespace

RECT CContainerUI::GetContentRect() const
{
    RECT content = InsetArea(position_, inset_);
    if (IsShownBar(verticalScrollBar_)) {
        content.right -= verticalScrollBar_->GetFixedCx();
    }
    if (IsShownBar(horizontalScrollBar_)) {
        content.bottom -= horizontalScrollBar_->GetFixedCy();
    }
    return content;
}

void CContainerUI::SetBounds(RECT bounds, bool invalidate)
{
    CControlUI::SetBounds(bounds, invalidate);
    if (children_.IsEmptyList()) {
        return;
    }
    RECT area = InsetArea(position_, inset_);
    if (IsShownBar(verticalScrollBar_)) {
        // The area grows by the scroll range and shifts up by the scroll value. An area from 0 to
        // 100 with range 50 and value 20 becomes -20 to 130, which is 150 high.
        area.top -= verticalScrollBar_->GetScrollValue();
        area.bottom += verticalScrollBar_->GetValueRange() - verticalScrollBar_->GetScrollValue();
        area.right -= verticalScrollBar_->GetFixedCx();
    }
    if (IsShownBar(horizontalScrollBar_)) {
        area.left -= horizontalScrollBar_->GetScrollValue();
        area.right += horizontalScrollBar_->GetValueRange() - horizontalScrollBar_->GetScrollValue();
        area.bottom -= horizontalScrollBar_->GetFixedCy();
    }
    for (int i = 0; i < CContainerUI::GetChildCount(); ++i) {
        CControlUI* child = CContainerUI::GetChildAt(i);
        if (!child->IsShown()) {
            continue;
        }
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
            continue;
        }
        const int width = Clamp(area.right - area.left, child->GetMinCx(), child->GetMaxCx());
        const int height = Clamp(area.bottom - area.top, child->GetMinCy(), child->GetMaxCy());
        child->SetBounds(RECT{area.left, area.top, area.left + width, area.top + height}, false);
    }
}

void CContainerUI::OffsetBounds(int dx, int dy, bool invalidate)
{
    CControlUI::OffsetBounds(dx, dy, invalidate);
    if (IsShownBar(verticalScrollBar_)) {
        verticalScrollBar_->OffsetBounds(dx, dy, false);
    }
    if (IsShownBar(horizontalScrollBar_)) {
        horizontalScrollBar_->OffsetBounds(dx, dy, false);
    }
    for (int i = 0; i < CContainerUI::GetChildCount(); ++i) {
        CControlUI* child = CContainerUI::GetChildAt(i);
        // Floating children move too, unlike in SetScrollOffset, since the container itself moves
        // here and not just its content.
        if (child->IsShown()) {
            child->OffsetBounds(dx, dy, false);
        }
    }
}

void CContainerUI::PlaceFloatingChild(int index)
{
    CControlUI* child = CContainerUI::GetChildAt(index);
    if (child == nullptr || !child->IsShown() || !child->IsFloating()) {
        return;
    }
    const double width = GetBoundsWidth();
    const double height = GetBoundsHeight();
    const SIZE offset = child->GetFixedOffset();
    const UIFloatAnchors anchors = child->GetFloatAnchors();
    // Anchors are fractions of the container's size, and the offset is added to them; the fixed
    // size is added to the right and bottom edges only. Width 200, left and right anchors of 0.5,
    // offset 10 and fixed width 30 give left 110 and right 140.
    RECT placed;
    placed.left = static_cast<LONG>(width * anchors.left) + offset.cx;
    placed.top = static_cast<LONG>(height * anchors.top) + offset.cy;
    placed.right = static_cast<LONG>(width * anchors.right) + offset.cx + child->GetFixedCx();
    placed.bottom = static_cast<LONG>(height * anchors.bottom) + offset.cy + child->GetFixedCy();
    child->SetBounds(placed, false);
}

}  // namespace SkinUI
