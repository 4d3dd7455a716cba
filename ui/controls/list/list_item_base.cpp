/*
 * Carries the behaviour that list items share: selection, hover, activation, event forwarding,
 * background painting and clipped repaints. It is not a control itself, so its methods take the
 * control as a parameter and keep just the flags, indexes and owner link here. A press goes from
 * HandleRowMouse to the item's own SetItemSelected, for which StoreSelection records the flag and
 * tells the owner. Painting later turns the same flags, together with the owner's shared style,
 * into colours and images.
 */
#include "ui/controls/list/list_item_base.h"

#include <cwchar>

#include "ui/controls/common/hot_tracking.h"

#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

void ListItemBase::SetOwner(CControlUI* owner)
{
    if (owner != nullptr) {
        // The lookup result replaces the old owner even when it is null.
        owner_ = static_cast<IListOwnerUI*>(owner->LookupInterface(L"IListOwner"));
    }
}

bool ListItemBase::StoreSelection(CControlUI& self, bool select, bool ownerTakeFocus, bool ownerNotify)
{
    if (!self.IsUsable()) {
        return false;
    }
    if (select == selected_) {
        return true;
    }
    // Stored before the owner is told, so a call back from the owner with the same flag ends at
    // the check above. Deselecting is not reported to the owner from here.
    selected_ = select;
    if (select && owner_ != nullptr) {
        owner_->SelectItemAt(index_, ownerTakeFocus, ownerNotify);
    }
    RepaintVisiblePart(self);
    return true;
}

void ListItemBase::DeselectIfHidden(CControlUI& self)
{
    // Reads the control's current visibility, so it has to run after that has changed. Index -1
    // tells the owner that no item is selected.
    if (!self.IsShown() && selected_) {
        selected_ = false;
        if (owner_ != nullptr) {
            owner_->SelectItemAt(-1, false, true);
        }
    }
}

void ListItemBase::ClearStateIfDisabled(CControlUI& self)
{
    if (!self.IsUsable()) {
        itemState_ = 0;
    }
}

bool ListItemBase::HandleRowMouse(CControlUI& self, const UIEventRecord& event)
{
    switch (event.type) {
    case kUIEventButtonDown:
    case kUIEventRightButtonDown:
        if (self.IsUsable()) {
            if (CUIManager* manager = self.GetOwnerManager()) {
                // The click is reported before the selection changes, and also when the row is
                // already selected.
                manager->RaiseNotification(&self, L"itemclick");
            }
            SetItemSelected(true, true);
            RepaintVisiblePart(self);
        }
        // A disabled row swallows the press too.
        return true;
    case kUIEventMouseMove:
    case kUIEventButtonUp:
        return true;
    default:
        return TrackHotState(self, itemState_, kListItemHot, event, &RepaintVisiblePart);
    }
}

bool ListItemBase::RaiseActivateAfter(CControlUI& self, bool performed)
{
    if (performed && self.GetOwnerManager() != nullptr) {
        self.GetOwnerManager()->RaiseNotification(&self, L"itemactivate");
    }
    return performed;
}

void* ListItemBase::LookupItemInterface(const wchar_t* name, const wchar_t* typeName, void* self)
{
    if (name == nullptr) {
        return nullptr;
    }
    if (wcscmp(name, L"IListItem") == 0) {
        // The cast matters: in a class that also derives from a control, this part can lie at
        // another address than the control, and a caller casts the void pointer straight back to
        // IListItemUI.
        return static_cast<IListItemUI*>(this);
    }
    if (wcscmp(name, typeName) == 0) {
        return self;
    }
    return nullptr;
}

void ListItemBase::ForwardToOwner(CControlUI& self, UIEventRecord& event, ItemEventFallback fallback)
{
    if (owner_ != nullptr) {
        owner_->HandleItemEvent(event);
    } else {
        fallback(self, event);
    }
}

bool ListItemBase::HandleIgnoredMouseOrActivation(CControlUI& self, UIEventRecord& event,
                                                  ItemEventFallback ignoredMouse)
{
    if (!self.AcceptsMouse() && IsMouseEvent(event.type)) {
        ForwardToOwner(self, event, ignoredMouse);
        return true;
    }
    const bool activates = event.type == kUIEventDoubleClick ||
                           (event.type == kUIEventKeyDown && event.character == VK_RETURN && self.AcceptsKeyboard());
    if (activates) {
        if (self.IsUsable()) {
            self.PerformAction();
            RepaintVisiblePart(self);
            return true;
        }
        // A disabled item swallows a double click, but Return goes back to the caller as
        // unhandled.
        if (event.type == kUIEventDoubleClick) {
            return true;
        }
    }
    return false;
}

void ListItemBase::PaintItemBackground(CControlUI& self, HDC dc, const RECT& rect, UIImageDrawRecord& ownBackImage,
                                       bool containerRules)
{
    UIListStyleRecord* style = owner_ != nullptr ? owner_->GetListStyle() : nullptr;
    if (style == nullptr) {
        return;
    }
    const bool skipsBack = style->SkipsBackground(displayIndex_);
    const bool hot = (itemState_ & kListItemHot) != 0;
    const bool disabled = !self.IsUsable();
    // Row striping drops just the owner's back colour and back image; state colours and the row's
    // own image still show.
    DWORD color = skipsBack ? 0 : style->backColor;
    if (containerRules) {
        // The last non-zero candidate wins, so a row both hot and selected gets the selected
        // colour here but the hot one in the other branch. There a zero state colour replaces the
        // back colour too, which can leave the row unfilled.
        const DWORD candidates[] = {hot ? style->hotBackColor : 0u, selected_ ? style->selectedBackColor : 0u,
                                    disabled ? style->disabledBackColor : 0u};
        for (DWORD candidate : candidates) {
            if (candidate != 0) {
                color = candidate;
            }
        }
    } else {
        if (selected_) {
            color = style->selectedBackColor;
        }
        if (hot) {
            color = style->hotBackColor;
        }
        if (disabled) {
            color = style->disabledBackColor;
        }
    }
    if (color != 0) {
        CUIRender::FillColor(dc, rect, self.ApplyHslShift(color));
    }
    // From here on the first image that paints ends the search.
    if (disabled && self.PaintImageRecord(dc, style->disabledImage)) {
        return;
    }
    if (selected_ && self.PaintImageRecord(dc, style->selectedImage)) {
        return;
    }
    if (hot && self.PaintImageRecord(dc, style->hotImage)) {
        return;
    }
    if (self.PaintImageRecord(dc, ownBackImage)) {
        return;
    }
    if (!skipsBack) {
        self.PaintImageRecord(dc, style->backImage);
    }
}

void RepaintVisiblePart(CControlUI& control)
{
    if (!control.IsShown()) {
        return;
    }
    CControlUI* parent = control.GetParentControl();
    auto* container = parent != nullptr ? static_cast<CContainerUI*>(parent->LookupInterface(L"Container")) : nullptr;
    CUIManager* manager = control.GetOwnerManager();
    // Without a container to clip against or a manager to invalidate through, the whole control is
    // repainted.
    if (container == nullptr || manager == nullptr) {
        control.RequestRepaint();
        return;
    }
    const RECT inset = container->GetInsetRect();
    // A container from 0,0 to 200,100 with insets of 1 and a shown vertical bar 16 wide leaves 1,1
    // to 183,99; a row from 0,90 to 200,110 then repaints just 1,90 to 183,99.
    RECT visible = container->GetBounds();
    visible.left += inset.left;
    visible.top += inset.top;
    visible.right -= inset.right;
    visible.bottom -= inset.bottom;
    if (const CScrollBarUI* bar = container->GetVertScrollBar(); bar != nullptr && bar->IsShown()) {
        visible.right -= bar->GetFixedCx();
    }
    if (const CScrollBarUI* bar = container->GetHorzScrollBar(); bar != nullptr && bar->IsShown()) {
        visible.bottom -= bar->GetFixedCy();
    }
    RECT area;
    if (!IntersectRect(&area, &control.GetBounds(), &visible)) {
        return;
    }
    // Starts at the grandparent, as the parent's bounds are already applied. An empty overlap at
    // any level means there is nothing to repaint.
    for (CControlUI* ancestor = parent->GetParentControl(); ancestor != nullptr;
         ancestor = ancestor->GetParentControl()) {
        if (!IntersectRect(&area, &area, &ancestor->GetBounds())) {
            return;
        }
    }
    manager->InvalidateArea(area);
}

}  // namespace SkinUI
