#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

CControlUI* CContainerUI::LocateControl(UIControlVisitor visitor, void* data, UINT flags)
{
    if ((flags & CUIManager::kLocateShownOnly) != 0 && !IsShown()) {
        return nullptr;
    }
    if ((flags & CUIManager::kLocateEnabledOnly) != 0 && !IsUsable()) {
        return nullptr;
    }
    const bool hitTest = (flags & CUIManager::kLocateHitTest) != 0;
    const POINT* point = static_cast<const POINT*>(data);
    if (hitTest && !PtInRect(&position_, *point)) {
        return nullptr;
    }
    if ((flags & CUIManager::kLocatePreTest) != 0 && visitor(this, data) != nullptr) {
        return nullptr;
    }
    const auto offerSelf = [&]() -> CControlUI* {
        if (hitTest && !mouseEnabled_) {
            return nullptr;
        }
        return visitor(this, data);
    };
    const bool selfFirst = (flags & CUIManager::kLocateSelfFirst) != 0;
    if (selfFirst) {
        if (CControlUI* found = offerSelf()) {
            return found;
        }
    }

    if (cover_ != nullptr && (!hitTest || childrenAcceptMouse_)) {
        if (CControlUI* found = cover_->LocateControl(visitor, data, flags)) {
            return found;
        }
    }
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
        const int count = GetChildCount();
        const bool lastFirst = (flags & CUIManager::kLocateLastChildFirst) != 0;
        for (int n = 0; n < count; ++n) {
            CControlUI* child = GetChildAt(lastFirst ? count - 1 - n : n);
            CControlUI* found = child->LocateControl(visitor, data, flags);
            if (found == nullptr) {
                continue;
            }
            if (!hitTest || found->IsFloating() || PtInRect(&content, *point)) {
                return found;
            }
        }
    }
    return selfFirst ? nullptr : offerSelf();
}

}  // namespace SkinUI
