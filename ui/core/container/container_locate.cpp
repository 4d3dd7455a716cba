/*
 * Finds the control under a point, or the first one a visitor accepts, in the container and what
 * it holds. The order is cover, scroll bars, children; the container itself comes before or after
 * them depending on kLocateSelfFirst. The first answer ends the search, apart from hits cut off by
 * the content area.
 */
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

CControlUI* CContainerUI::LocateControl(UIControlVisitor visitor, void* data, UINT flags)
{
    if (!PassesLocateFilters(visitor, data, flags)) {
        return nullptr;
    }
    const bool hitTest = (flags & CUIManager::kLocateHitTest) != 0;
    const POINT* point = static_cast<const POINT*>(data);
    const bool selfFirst = (flags & CUIManager::kLocateSelfFirst) != 0;
    if (selfFirst) {
        if (CControlUI* found = OfferSelfToVisitor(visitor, data, flags)) {
            return found;
        }
    }

    if (cover_ != nullptr && (!hitTest || childrenAcceptMouse_)) {
        if (CControlUI* found = cover_->LocateControl(visitor, data, flags)) {
            return found;
        }
    }
    // The mouse flags close off bars and children only in a hit test; other searches visit them
    // regardless.
    if (!hitTest || mouseEnabled_) {
        CScrollBarUI* bars[] = {verticalScrollBar_, horizontalScrollBar_};
        for (CScrollBarUI* bar : bars) {
            if (bar == nullptr) {
                continue;
            }
            if (CControlUI* found = bar->LocateControl(visitor, data, flags)) {
                return found;
            }
        }
    }

    if (childrenAcceptMouse_ || !hitTest) {
        const RECT content = GetContentRect();
        const int count = CContainerUI::GetChildCount();
        const bool lastFirst = (flags & CUIManager::kLocateLastChildFirst) != 0;
        for (int n = 0; n < count; ++n) {
            CControlUI* child = CContainerUI::GetChildAt(lastFirst ? count - 1 - n : n);
            CControlUI* found = child->LocateControl(visitor, data, flags);
            if (found == nullptr) {
                continue;
            }
            // A child scrolled partly out of view can still report a hit outside the content area.
            // Such a hit is dropped and the next child is asked, unless the control found is
            // floating.
            if (!hitTest || found->IsFloating() || PtInRect(&content, *point)) {
                return found;
            }
        }
    }
    return selfFirst ? nullptr : OfferSelfToVisitor(visitor, data, flags);
}

}  // namespace SkinUI
