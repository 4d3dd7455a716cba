/*
 * Keeps a control's rectangle and the sizes, offsets and anchors a layout reads to place it.
 * SetBounds is the centre: it stores the rectangle, raises OnSize, invalidates the changed area
 * and then places the cover by calling the cover's own SetBounds. The property setters do not move
 * anything themselves; they store a value and mark the parent for relayout. position_ shares one
 * coordinate space with the ancestors' rectangles, which is why areas can be intersected directly
 * on the way up.
 */
#include "ui/core/control/control_ui.h"

#include <algorithm>

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// The smallest rectangle holding both, narrowed by every ancestor's position.
// False when an ancestor is hidden or the area vanishes.
bool AreaInsideAncestors(const RECT& before, const RECT& after, const CControlUI* parent, RECT& area)
{
    // UnionRect ignores an empty rectangle, so an empty one does not stretch the area.
    UnionRect(&area, &before, &after);
    for (const CControlUI* ancestor = parent; ancestor != nullptr; ancestor = ancestor->GetParentControl()) {
        if (!ancestor->IsShown() || !IntersectRect(&area, &area, &ancestor->GetBounds())) {
            return false;
        }
    }
    return true;
}

}  // namespace

int CControlUI::ScaleForDisplay(int value) const
{
    // The cast drops the fraction: 5 at a factor of 1.5 gives 7.
    if (!CUIManager::IsScalingEnabled() || noScale_) {
        return value;
    }
    return static_cast<int>(static_cast<float>(value) * CUIManager::ScaleFactor());
}

const RECT& CControlUI::GetBounds() const { return position_; }

RECT CControlUI::GetBoundsInParent() const
{
    if (parent_ == nullptr) {
        // Without a parent there is no origin to measure from, so the answer is an empty
        // rectangle, not position_.
        return RECT{0, 0, 0, 0};
    }
    RECT relative = position_;
    OffsetRect(&relative, -parent_->position_.left, -parent_->position_.top);
    return relative;
}

RECT CControlUI::GetContentRect() const { return position_; }
int CControlUI::GetBoundsWidth() const { return Width(position_); }
int CControlUI::GetBoundsHeight() const { return Height(position_); }
int CControlUI::GetBoundsLeft() const { return position_.left; }
int CControlUI::GetBoundsTop() const { return position_.top; }

void CControlUI::SetBounds(RECT bounds, bool invalidate)
{
    // An inverted rectangle collapses to zero width or height at its left or top edge, so the
    // sizes computed below are not negative.
    bounds.right = std::max(bounds.right, bounds.left);
    bounds.bottom = std::max(bounds.bottom, bounds.top);
    RECT before = position_;
    if (IsRectEmpty(&before)) {
        before = bounds;
    }

    // A floating control receives bounds relative to its parent, and position_ gets the parent's
    // origin added.
    if (floating_) {
        if (parent_ != nullptr) {
            const RECT& host = parent_->position_;
            const double w = Width(host);
            const double h = Height(host);
            position_ = bounds;
            OffsetRect(&position_, host.left, host.top);
            // The offset and fixed size are solved back from the bounds, so that anchors plus
            // offset give the same place again. With a host 200 wide, both horizontal anchors 0.5
            // and bounds from 120 to 160, the offset is 120 - 100 = 20 and the fixed width 160 -
            // 20 - 100 = 40.
            fixedOffset_.cx = bounds.left - static_cast<int>(floatAnchors_.left * w);
            fixedOffset_.cy = bounds.top - static_cast<int>(floatAnchors_.top * h);
            fixedCx_ = bounds.right - fixedOffset_.cx - static_cast<int>(floatAnchors_.right * w);
            fixedCy_ = bounds.bottom - fixedOffset_.cy - static_cast<int>(floatAnchors_.bottom * h);
        }
    } else {
        position_ = bounds;
    }

    // Without a manager only the geometry is stored: OnSize is not raised, the relayout flag stays
    // as it was and the cover is not placed.
    if (manager_ == nullptr) {
        return;
    }
    // An OnSize delegate may call SetBounds on this same control; the flag keeps that inner call
    // from raising OnSize again and recursing without end.
    if (!inSizeEvent_) {
        inSizeEvent_ = true;
        OnSize.InvokeAll(this);
        inSizeEvent_ = false;
    }
    needsRelayout_ = false;

    if (invalidate && IsShown()) {
        RECT area;
        if (!AreaInsideAncestors(before, position_, parent_, area)) {
            return;
        }
        manager_->InvalidateArea(area);
    }

    if (cover_ == nullptr || !cover_->IsShown()) {
        return;
    }
    RECT coverBounds;
    // A floating cover gets bounds relative to this control, since its own SetBounds adds the
    // origin. The anchors are fractions of the size: at width 200, a left anchor of 0.5 with
    // offset 20 gives 120.
    if (cover_->IsFloating()) {
        const double w = Width(position_);
        const double h = Height(position_);
        const UIFloatAnchors anchors = cover_->GetFloatAnchors();
        const SIZE offset = cover_->GetFixedOffset();
        coverBounds.left = static_cast<int>(w * anchors.left) + offset.cx;
        coverBounds.top = static_cast<int>(h * anchors.top) + offset.cy;
        coverBounds.right = static_cast<int>(w * anchors.right) + offset.cx + cover_->GetFixedCx();
        coverBounds.bottom = static_cast<int>(h * anchors.bottom) + offset.cy + cover_->GetFixedCy();
    } else {
        // The cover takes this control's size held within its own limits: width 300 with limits 50
        // and 200 becomes 200. GetMaxCx is at least GetMinCx, so the order of the two steps cannot
        // break the minimum.
        const int width = std::min(std::max(Width(bounds), cover_->GetMinCx()), cover_->GetMaxCx());
        const int height = std::min(std::max(Height(bounds), cover_->GetMinCy()), cover_->GetMaxCy());
        coverBounds = RECT{bounds.left, bounds.top, bounds.left + width, bounds.top + height};
    }
    cover_->SetBounds(coverBounds, false);
}

// Moves the control without resizing it, so OnSize is not raised and the floating offset stays
// untouched. The cover is shifted by the same distance, which keeps its place relative to this
// control.
void CControlUI::OffsetBounds(int dx, int dy, bool invalidate)
{
    const RECT before = position_;
    OffsetRect(&position_, dx, dy);
    if (invalidate && manager_ != nullptr && IsShown()) {
        RECT area;
        if (!AreaInsideAncestors(before, position_, parent_, area)) {
            return;
        }
        manager_->InvalidateArea(area);
    }
    if (cover_ != nullptr && cover_->IsShown()) {
        cover_->OffsetBounds(dx, dy, false);
    }
}

RECT CControlUI::GetPaddingRect() const { return padding_; }

void CControlUI::SetPaddingRect(RECT padding)
{
    padding_ = padding;
    if (CUIManager::IsScalingEnabled() && !noScale_) {
        const float f = CUIManager::ScaleFactor();
        padding_.left = static_cast<int>(f * padding.left);
        padding_.top = static_cast<int>(f * padding.top);
        // The distance between the edges is scaled and added to the already scaled left edge. At
        // 1.5, left 3 and right 8 become 4 and 11 (7.5 + 4, cut), where scaling 8 directly would
        // give 12.
        padding_.right = static_cast<int>(f * (padding.right - padding.left) + padding_.left);
        padding_.bottom = static_cast<int>(f * (padding.bottom - padding.top) + padding_.top);
    }
    MarkParentForRelayout();
}

SIZE CControlUI::GetFixedOffset() const { return fixedOffset_; }

void CControlUI::SetFixedOffset(int x, int y)
{
    fixedOffset_.cx = ScaleForDisplay(x);
    fixedOffset_.cy = ScaleForDisplay(y);
    MarkParentForRelayout();
}

UIFloatAnchors CControlUI::GetFloatAnchors() const { return floatAnchors_; }

void CControlUI::SetFloatAnchors(double left, double top, double right, double bottom)
{
    floatAnchors_ = UIFloatAnchors{left, top, right, bottom};
    MarkParentForRelayout();
}

int CControlUI::GetFixedCx() const { return fixedCx_; }

void CControlUI::SetFixedCx(int cx)
{
    if (cx < 0) {
        return;
    }
    // Callers pass unscaled sizes here, whereas SetBounds writes fixedCx_ directly from bounds and
    // must not scale it again.
    fixedCx_ = ScaleForDisplay(cx);
    MarkParentForRelayout();
}

int CControlUI::GetFixedCy() const { return fixedCy_; }

void CControlUI::SetFixedCy(int cy)
{
    if (cy < 0) {
        return;
    }
    fixedCy_ = ScaleForDisplay(cy);
    MarkParentForRelayout();
}

namespace {

// The minimum and maximum sizes are stored unscaled and only when they change.
bool StoreSizeLimit(int& field, int value)
{
    // Negative limits are ignored, and an unchanged one answers false so that the setter skips the
    // relayout.
    if (value < 0 || field == value) {
        return false;
    }
    field = value;
    return true;
}

}  // namespace

int CControlUI::GetMinCx() const { return minCx_; }
// A maximum below the minimum yields to it: maximum 100 with minimum 150 reads as 150.
int CControlUI::GetMaxCx() const { return std::max(maxCx_, minCx_); }
int CControlUI::GetMinCy() const { return minCy_; }
int CControlUI::GetMaxCy() const { return std::max(maxCy_, minCy_); }

void CControlUI::SetMinCx(int cx)
{
    if (StoreSizeLimit(minCx_, cx)) {
        MarkParentForRelayout();
    }
}

void CControlUI::SetMaxCx(int cx)
{
    if (StoreSizeLimit(maxCx_, cx)) {
        MarkParentForRelayout();
    }
}

void CControlUI::SetMinCy(int cy)
{
    if (StoreSizeLimit(minCy_, cy)) {
        MarkParentForRelayout();
    }
}

void CControlUI::SetMaxCy(int cy)
{
    if (StoreSizeLimit(maxCy_, cy)) {
        MarkParentForRelayout();
    }
}

}  // namespace SkinUI
