/*
 * Implements a list row that holds child controls. Selection, activation, row mouse handling and
 * background drawing come from the shared item helpers, and the container base supplies child
 * handling and painting. Expansion is kept in the row, but an expandable row also has its owner
 * carry it out before the window is notified.
 */
#include "ui/controls/list/list_container_element_ui.h"

#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

const wchar_t* CListContainerElementUI::GetTypeName() const { return L"ListContainerElement"; }

void* CListContainerElementUI::LookupInterface(const wchar_t* name)
{
    // The item lookup goes first; only names it does not answer reach the container.
    if (void* item = LookupItemInterface(name, L"ListContainerElement", this)) {
        return item;
    }
    return CContainerUI::LookupInterface(name);
}

UINT CListContainerElementUI::GetBehaviorFlags() const { return kListItemBehavior; }

// The argument is evaluated first, so the control's own action has run before the helper may raise
// the activation.
bool CListContainerElementUI::PerformAction() { return RaiseActivateAfter(*this, CControlUI::PerformAction()); }

void CListContainerElementUI::SetShown(bool show)
{
    CContainerUI::SetShown(show);
    // Follows the base call so that the check sees the new visibility.
    DeselectIfHidden(*this);
}

void CListContainerElementUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    ClearStateIfDisabled(*this);
}

bool CListContainerElementUI::SetItemSelected(bool select, bool notify)
{
    return StoreSelection(*this, select, notify, true);
}

bool CListContainerElementUI::SetItemExpandedState(bool expand)
{
    if (owner_ == nullptr) {
        return false;
    }
    // Asking for the current state succeeds without involving the owner or raising a notification.
    if (expand == expanded_) {
        return true;
    }
    expanded_ = expand;
    // A row that is not expandable just remembers the state and reports success.
    if (!expandable_) {
        return true;
    }
    // If the owner declines, the result is false and no notification goes out.
    if (!owner_->SetItemExpanded(index_, expand)) {
        return false;
    }
    if (manager_ != nullptr) {
        manager_->RaiseNotification(this, expand ? L"itemexpand" : L"itemcollapse");
    }
    return true;
}

void CListContainerElementUI::HandleEvent(UIEventRecord& event)
{
    // Captures nothing and receives the row as a parameter; the cast is valid because the row
    // passes itself as self.
    const ItemEventFallback containerHandles = [](CControlUI& self, UIEventRecord& e) {
        static_cast<CListContainerElementUI&>(self).CContainerUI::HandleEvent(e);
    };
    // The order matters: each step can consume the event, and only what is left goes to the owner.
    // The first step falls back on the container's handler, the last one on the plain control's.
    if (HandleIgnoredMouseOrActivation(*this, event, containerHandles)) {
        return;
    }
    if (HandleRowMouse(*this, event)) {
        return;
    }
    ForwardToOwner(*this, event, [](CControlUI& self, UIEventRecord& e) { self.CControlUI::HandleEvent(e); });
}

void CListContainerElementUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name != nullptr && wcscmp(name, L"selected") == 0) {
        // The value is not read: the attribute's presence selects the row and asks for a
        // notification.
        SetItemSelected(true, true);
    } else if (name != nullptr && wcscmp(name, L"expandable") == 0) {
        SetExpandable(attribute_values::IsTrue(value));
    } else {
        CContainerUI::ApplyAttribute(name, value);
    }
}

SIZE CListContainerElementUI::MeasureSize(SIZE available)
{
    (void)available;
    int height = fixedCy_;
    if (height == 0) {
        const UIListStyleRecord* style = owner_ != nullptr ? owner_->GetListStyle() : nullptr;
        // An ownerless row has no item height to take: it keeps height 0.
        height = style != nullptr ? style->itemHeight : 0;
    }
    // The width may be 0; the list body sizes rows from its own width and uses this one only for
    // the scroll extent.
    return SIZE{fixedCx_, height};
}

void CListContainerElementUI::PaintItemBackground(HDC dc)
{
    ListItemBase::PaintItemBackground(*this, dc, position_, backImage_, true);
}

bool CListContainerElementUI::PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    // Drawn first so that the container's layers, children included, end up on top.
    PaintItemBackground(dc);
    return CContainerUI::PaintLayers(dc, dirty, stopControl);
}

}  // namespace SkinUI
