/*
 * Lets the user resize a layout by dragging a band along one of its edges. A button press inside
 * the band starts the drag, mouse moves go through DragSeparator and set the layout's fixed size,
 * and the release copies dragBounds_ to position_ and asks the parent for a new layout. In
 * immediate mode an accepted move updates the position and the parent at once. Otherwise the
 * control stays in the manager's post-paint list during the drag, and PostPaintPass draws the band
 * where the edge would go.
 */
#include "ui/core/layout/linear_layout_ui.h"

#include "ui/core/layout/separator_drag.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// The line that previews where the edge will go.
constexpr DWORD kPreviewLineColor = 0xAA000000;

}  // namespace

CLinearLayoutUI::~CLinearLayoutUI()
{
    if (IsDraggingSeparator() && !immediate_ && manager_ != nullptr) {
        manager_->RemovePostPaint(this);
    }
}

UINT CLinearLayoutUI::GetBehaviorFlags() const
{
    return IsUsable() && separatorSize_ != 0 ? static_cast<UINT>(kUIBehaviorWantsSetCursor) : 0u;
}

void CLinearLayoutUI::SetSeparatorSize(int size) { separatorSize_ = size; }

void CLinearLayoutUI::SetSeparatorImmediate(bool immediate)
{
    if (immediate_ == immediate) {
        return;
    }
    // Only a drag begun without immediate mode is in the post-paint list, and EndDrag skips the
    // removal once immediate_ is true, so a switch in the middle of a drag has to remove it here.
    if (immediate && IsDraggingSeparator() && manager_ != nullptr) {
        manager_->RemovePostPaint(this);
    }
    immediate_ = immediate;
}

RECT CLinearLayoutUI::GetSeparatorRect(bool useDragPosition) const
{
    const RECT& rect = useDragPosition && IsDraggingSeparator() ? dragBounds_ : position_;
    return SeparatorBand(axis_, separatorSize_, rect);
}

void CLinearLayoutUI::HandleEvent(UIEventRecord& event)
{
    if (separatorSize_ != 0 && HandleSeparatorEvent(event)) {
        return;
    }
    CContainerUI::HandleEvent(event);
}

bool CLinearLayoutUI::HandleSeparatorEvent(const UIEventRecord& event)
{
    switch (event.type) {
    case kUIEventButtonDown: {
        const RECT band = GetSeparatorRect(false);
        if (!IsUsable() || !PtInRect(&band, event.mousePoint)) {
            return false;
        }
        separatorState_ |= kDragging;
        // DragSeparator works with the movement since the last point. dragBounds_ starts as a
        // copy, so a previewed drag leaves position_ alone until the release.
        lastMousePoint_ = event.mousePoint;
        dragBounds_ = position_;
        if (!immediate_ && manager_ != nullptr) {
            manager_->AddPostPaint(this);
        }
        return true;
    }
    case kUIEventMouseMove:
        if (!IsDraggingSeparator()) {
            return false;
        }
        DragTo(event.mousePoint);
        return true;
    case kUIEventButtonUp:
        if (!IsDraggingSeparator()) {
            return false;
        }
        EndDrag();
        return true;
    case kUIEventSetCursor: {
        const RECT band = GetSeparatorRect(false);
        if (!IsUsable() || !PtInRect(&band, event.mousePoint)) {
            return false;
        }
        ::SetCursor(::LoadCursorW(nullptr, axis_ == LayoutAxis::Vertical ? IDC_SIZENS : IDC_SIZEWE));
        return true;
    }
    default:
        return false;
    }
}

void CLinearLayoutUI::DragTo(POINT point)
{
    const bool vertical = axis_ == LayoutAxis::Vertical;
    const SeparatorLimits limits = vertical ? SeparatorLimits{GetMinCy(), GetMaxCy()}
                                            : SeparatorLimits{GetMinCx(), GetMaxCx()};
    // DragSeparator changes dragBounds_ in place, so the old rectangle is kept to repaint the band
    // the preview line leaves.
    const RECT before = dragBounds_;
    // A refused move still advances lastMousePoint_, so the next movement counts from this point.
    // A move past a limit stops at it: with a minimum of 100, shrinking a height of 120 by 30
    // gives 100, not 90.
    if (!DragSeparator(axis_, separatorSize_, limits, lastMousePoint_, point, dragBounds_)) {
        return;
    }
    // Set directly: the drag's size is in pixels already, and the parent's
    // new layout comes with the release (or right away when immediate).
    if (vertical) {
        fixedCy_ = dragBounds_.bottom - dragBounds_.top;
    } else {
        fixedCx_ = dragBounds_.right - dragBounds_.left;
    }
    if (immediate_) {
        position_ = dragBounds_;
        MarkParentForRelayout();
        return;
    }
    if (manager_ != nullptr) {
        // The area joins the line's previous band, its new band and the band at the unchanged
        // position_, so no stale line stays on screen between them.
        RECT area = SeparatorBand(axis_, separatorSize_, before);
        const RECT now = SeparatorBand(axis_, separatorSize_, dragBounds_);
        const RECT current = SeparatorBand(axis_, separatorSize_, position_);
        UnionRect(&area, &area, &now);
        UnionRect(&area, &area, &current);
        manager_->InvalidateArea(area);
    }
}

void CLinearLayoutUI::EndDrag()
{
    separatorState_ &= ~kDragging;
    position_ = dragBounds_;
    if (!immediate_ && manager_ != nullptr) {
        manager_->RemovePostPaint(this);
    }
    MarkParentForRelayout();
}

void CLinearLayoutUI::PostPaintPass(HDC dc)
{
    if (immediate_ || !IsDraggingSeparator()) {
        return;
    }
    CUIRender::FillColor(dc, GetSeparatorRect(true), kPreviewLineColor);
}

}  // namespace SkinUI
