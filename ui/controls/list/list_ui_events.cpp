/*
 * Translates focus, keyboard, wheel and mouse events into selection changes, scrolling and
 * notifications. Up, Down, Home and End look for a selectable item and pass it to SelectFromKey,
 * while the page keys scroll without touching the selection. Items hand their events in through
 * HandleItemEvent, so they take this same path. A case that returns has consumed the event; one
 * that breaks out of the outer switch passes it on to the vertical layout base.
 */
#include "ui/controls/list/list_item_ownership.h"
#include "ui/controls/list/list_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

void CListUI::SelectFromKey(int index) { SelectItemAt(index, true, true); }

void CListUI::HandleEvent(UIEventRecord& event)
{
    // A list that takes no mouse input lets its parent handle mouse events and falls back to the
    // base only when it has no parent.
    if (!AcceptsMouse() && IsMouseEvent(event.type)) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CVerticalLayoutUI::HandleEvent(event);
        }
        return;
    }
    switch (event.type) {
    case kUIEventSetFocus:
        focused_ = true;
        return;
    case kUIEventKillFocus:
        focused_ = false;
        return;
    case kUIEventKeyDown:
        if (!AcceptsKeyboard() || !IsUsable()) {
            break;
        }
        switch (event.character) {
        case VK_UP:
            SelectFromKey(FindSelectableItem(selectedIndex_ - 1, false));
            break;
        case VK_DOWN:
            // With no selection selectedIndex_ is -1, so Down starts its search at item 0.
            SelectFromKey(FindSelectableItem(selectedIndex_ + 1, true));
            break;
        case VK_PRIOR:
            ScrollPageUp();
            break;
        case VK_NEXT:
            ScrollPageDown();
            break;
        case VK_HOME:
            SelectFromKey(FindSelectableItem(0, false));
            break;
        case VK_END:
            SelectFromKey(FindSelectableItem(GetChildCount() - 1, true));
            break;
        case VK_RETURN:
            if (CControlUI* selected = GetChildAt(selectedIndex_)) {
                selected->PerformAction();
            }
            break;
        default:
            break;
        }
        // The breaks above leave only the inner switch, so keys without a case of their own are
        // consumed here too.
        return;
    case kUIEventScrollWheel:
        if (!IsUsable()) {
            break;
        }
        // The wheel scrolls by lines unless scrollSelect_ is on, in which case it moves the
        // selection as Up and Down do. A low word of 0 means up.
        if (!scrollSelect_) {
            if (LOWORD(event.wParam) == 0) {
                ScrollLineUp();
            } else {
                ScrollLineDown();
            }
        } else if (LOWORD(event.wParam) == 0) {
            SelectFromKey(FindSelectableItem(selectedIndex_ - 1, false));
        } else {
            SelectFromKey(FindSelectableItem(selectedIndex_ + 1, true));
        }
        return;
    case kUIEventRightButtonDown:
        if (manager_ != nullptr) {
            manager_->RaiseNotification(this, L"rightbuttondown");
        }
        return;
    case kUIEventDoubleClick:
        if (manager_ != nullptr) {
            manager_->RaiseNotification(this, L"doubblebuttonclick");
        }
        return;
    default:
        break;
    }
    CVerticalLayoutUI::HandleEvent(event);
}

}  // namespace SkinUI
