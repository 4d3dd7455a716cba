/*
 * Routes events for one control and searches it and its cover for a match. An event meets the
 * OnEvent delegates first, then HandleEvent, and whatever is not settled there climbs to the
 * parent. LocateControl applies the filter flags before the visitor is offered the control or its
 * cover.
 */
#include "ui/core/control/control_ui.h"

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

bool CControlUI::HasFocus() const { return focused_; }

void CControlUI::TakeFocus()
{
    if (manager_ != nullptr) {
        manager_->MoveFocus(this, false);
    }
}

void CControlUI::DispatchEvent(UIEventRecord& event)
{
    // A delegate answering false swallows the event; with no delegates InvokeAll answers true and
    // the default handling runs.
    if (OnEvent.InvokeAll(&event)) {
        HandleEvent(event);
    }
}

void CControlUI::HandleEvent(UIEventRecord& event)
{
    switch (event.type) {
    case kUIEventContextMenu:
        if (menuEnabled_) {
            if (manager_ != nullptr) {
                manager_->RaiseNotification(this, L"menu", event.wParam, event.lParam, false);
            }
            return;
        }
        // With the menu disabled here, the request climbs to the parent, which may have its own
        // enabled.
        break;
    case kUIEventKillFocus:
        focused_ = false;
        RequestRepaint();
        return;
    case kUIEventSetFocus:
        focused_ = true;
        RequestRepaint();
        return;
    case kUIEventSetCursor:
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return;
    case kUIEventTimer:
        if (manager_ != nullptr) {
            manager_->RaiseNotification(this, L"timer", event.wParam, event.lParam, false);
        }
        return;
    default:
        break;
    }
    if (parent_ != nullptr) {
        // This enters the parent's HandleEvent directly, so the parent's OnEvent delegates do not
        // see a forwarded event.
        parent_->HandleEvent(event);
    }
}

bool CControlUI::PassesLocateFilters(UIControlVisitor visitor, void* data, UINT flags)
{
    if ((flags & CUIManager::kLocateShownOnly) != 0 && !IsShown()) {
        return false;
    }
    if ((flags & CUIManager::kLocateEnabledOnly) != 0 && !IsUsable()) {
        return false;
    }
    // For a hit test, data must point to a POINT in the same coordinates as position_.
    if ((flags & CUIManager::kLocateHitTest) != 0 && !PtInRect(&position_, *static_cast<const POINT*>(data))) {
        return false;
    }
    // In the pre-test the visitor acts as a veto: a non-null answer rejects the control.
    return (flags & CUIManager::kLocatePreTest) == 0 || visitor(this, data) == nullptr;
}

CControlUI* CControlUI::OfferSelfToVisitor(UIControlVisitor visitor, void* data, UINT flags)
{
    // A control that ignores the mouse is not offered itself, yet its cover is still searched.
    if ((flags & CUIManager::kLocateHitTest) != 0 && !mouseEnabled_) {
        return nullptr;
    }
    return visitor(this, data);
}

CControlUI* CControlUI::LocateControl(UIControlVisitor visitor, void* data, UINT flags)
{
    if (!PassesLocateFilters(visitor, data, flags)) {
        return nullptr;
    }
    const bool selfFirst = (flags & CUIManager::kLocateSelfFirst) != 0;
    if (selfFirst) {
        if (CControlUI* found = OfferSelfToVisitor(visitor, data, flags)) {
            return found;
        }
    }
    if (cover_ != nullptr) {
        if (CControlUI* found = cover_->LocateControl(visitor, data, flags)) {
            return found;
        }
    }
    return selfFirst ? nullptr : OfferSelfToVisitor(visitor, data, flags);
}

}  // namespace SkinUI
