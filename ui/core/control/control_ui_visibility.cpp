/*
 * Tracks whether a control is shown and passes repaint and relayout requests to the manager. A
 * control is shown only when its own flag and the one inherited from above are both set, and each
 * change is handed down to the cover. Relayout requests go to the parent, since it places the
 * control.
 */
#include "ui/core/control/control_ui.h"

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

bool CControlUI::IsShown() const { return visible_ && inheritedVisible_; }

void CControlUI::SetShown(bool show)
{
    if (visible_ == show) {
        return;
    }
    // Read before the flag changes: under a hidden ancestor the result stays false both times and
    // no relayout is requested.
    const bool wasShown = IsShown();
    visible_ = show;
    focused_ = false;
    if (!show && manager_ != nullptr && manager_->FocusedControl() == this) {
        manager_->MoveFocus(nullptr, true);
    }
    if (IsShown() != wasShown) {
        MarkParentForRelayout();
    }
    if (cover_ != nullptr) {
        cover_->SetInheritedShown(IsShown());
    }
}

// Works as SetShown does, but leaves focused_ and the manager's focus alone.
void CControlUI::SetShownKeepFocus(bool show)
{
    if (visible_ == show) {
        return;
    }
    const bool wasShown = IsShown();
    visible_ = show;
    if (IsShown() != wasShown) {
        MarkParentForRelayout();
    }
    if (cover_ != nullptr) {
        cover_->SetInheritedShown(IsShown());
    }
}

void CControlUI::SetInheritedShown(bool shown)
{
    inheritedVisible_ = shown;
    // Focus is given up here too, since a control hidden through an ancestor would otherwise keep
    // it.
    if (!shown && manager_ != nullptr && manager_->FocusedControl() == this) {
        manager_->MoveFocus(nullptr, true);
    }
    if (cover_ != nullptr) {
        cover_->SetInheritedShown(IsShown());
    }
}

void CControlUI::RequestRepaint()
{
    if (!IsShown()) {
        return;
    }
    RECT area = position_;
    for (CControlUI* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
        // The area shrinks to what each ancestor leaves visible; once nothing remains, the manager
        // is not called.
        if (!IntersectRect(&area, &area, &ancestor->position_)) {
            return;
        }
    }
    if (manager_ != nullptr) {
        manager_->InvalidateArea(area);
    }
}

bool CControlUI::NeedsRelayout() const { return needsRelayout_; }

void CControlUI::MarkForRelayout()
{
    if (!IsShown()) {
        return;
    }
    // The flag stays set until SetBounds clears it.
    needsRelayout_ = true;
    RequestRepaint();
    if (manager_ != nullptr) {
        manager_->RequestRelayout();
    }
}

void CControlUI::MarkParentForRelayout()
{
    if (parent_ != nullptr) {
        parent_->MarkForRelayout();
        parent_->RequestRepaint();
    } else {
        // A root has no parent to arrange it, so it marks itself.
        MarkForRelayout();
    }
    if (manager_ != nullptr) {
        manager_->RequestRelayout();
    }
}

}  // namespace SkinUI
