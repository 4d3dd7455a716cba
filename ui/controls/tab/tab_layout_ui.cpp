/*
 * Keeps one child of a container visible as the current page. currentPage_ is an index into the
 * container's children, or -1 for no page, so each method that adds or removes a child also
 * corrects it. ShowPage switches visibility and focus and asks for a new layout, and SetBounds
 * then gives the current page its area.
 */
#include "ui/controls/tab/tab_layout_ui.h"

#include <algorithm>
#include <cwchar>

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

const wchar_t* CTabLayoutUI::GetTypeName() const { return L"TabLayout"; }

void* CTabLayoutUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"TabLayout") == 0) {
        return this;
    }
    return CContainerUI::LookupInterface(name);
}

bool CTabLayoutUI::AppendChild(CControlUI* control)
{
    if (!CContainerUI::AppendChild(control)) {
        return false;
    }
    // The first child that arrives visible becomes the page. A child that arrives hidden while
    // there is no page leaves currentPage_ at -1, so a later visible one can still take the place.
    if (currentPage_ == -1 && control->IsShown()) {
        currentPage_ = GetChildIndex(control);
    } else {
        control->SetShown(false);
    }
    return true;
}

bool CTabLayoutUI::InsertChildAt(CControlUI* control, int index)
{
    if (!CContainerUI::InsertChildAt(control, index)) {
        return false;
    }
    if (currentPage_ == -1 && control->IsShown()) {
        currentPage_ = GetChildIndex(control);
        return true;
    }
    control->SetShown(false);
    // The current page moved one place on; it stays current.
    if (currentPage_ != -1 && index <= currentPage_) {
        // With page 2 current, inserting at 1 or at 2 makes it page 3, while inserting at 3 leaves
        // it at 2.
        ++currentPage_;
    }
    return true;
}

bool CTabLayoutUI::RemoveChild(CControlUI* control, bool keep)
{
    if (control == nullptr) {
        return false;
    }
    // The index has to be read before the removal, since the child can no longer be found
    // afterwards.
    const int index = GetChildIndex(control);
    if (!CContainerUI::RemoveChild(control, keep)) {
        return false;
    }
    // Removing the current page makes child 0 the page, without a "tabselect". Removing an earlier
    // child only shifts the index: with page 3 current, removing child 1 leaves the same page at
    // 2.
    if (index == currentPage_) {
        if (GetChildCount() > 0) {
            currentPage_ = 0;
            GetChildAt(0)->SetShown(true);
        } else {
            currentPage_ = -1;
        }
        MarkParentForRelayout();
    } else if (index < currentPage_) {
        --currentPage_;
    }
    return true;
}

void CTabLayoutUI::RemoveAllChildren()
{
    currentPage_ = -1;
    CContainerUI::RemoveAllChildren();
    MarkParentForRelayout();
}

void CTabLayoutUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    // The page must already be among the children, because ShowPage refuses an index outside them.
    // Text that does not start with a number reads as 0 and so selects the first page.
    if (name != nullptr && value != nullptr && wcscmp(name, L"selectedid") == 0) {
        ShowPage(static_cast<int>(wcstol(value, nullptr, 10)), true);
    }
    CContainerUI::ApplyAttribute(name, value);
}

bool CTabLayoutUI::ShowPage(int index, bool notify)
{
    if (index < 0 || index >= GetChildCount()) {
        return false;
    }
    // Choosing the current page again succeeds without moving the focus or raising "tabselect".
    if (index == currentPage_) {
        return true;
    }
    // Kept for the notification, which carries the new index in wParam and the old one in lParam.
    const int previous = currentPage_;
    currentPage_ = index;
    // The new page's focus is the program's choice, not a key's: no ring
    // until the user moves it by keyboard.
    if (manager_ != nullptr) {
        manager_->SetFocusCuesShown(false);
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        CControlUI* child = GetChildAt(i);
        if (i == index) {
            child->SetShown(true);
            child->TakeFocus();
        } else {
            child->SetShown(false);
        }
    }
    MarkParentForRelayout();
    if (manager_ != nullptr) {
        manager_->TabToNextControl(true);
        if (notify) {
            manager_->RaiseNotification(this, L"tabselect", static_cast<WPARAM>(index),
                                        static_cast<LPARAM>(previous));
        }
    }
    return true;
}

void CTabLayoutUI::SetBounds(RECT bounds, bool invalidate)
{
    // The base call comes first because the inner area is worked out from position_.
    CControlUI::SetBounds(bounds, invalidate);
    RECT inner = position_;
    inner.left += inset_.left;
    inner.top += inset_.top;
    inner.right -= inset_.right;
    inner.bottom -= inset_.bottom;

    for (int i = 0; i < GetChildCount(); ++i) {
        CControlUI* child = GetChildAt(i);
        if (!child->IsShown()) {
            continue;
        }
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
            continue;
        }
        if (i != currentPage_) {
            continue;
        }
        const RECT padding = child->GetPaddingRect();
        RECT area = inner;
        area.left += padding.left;
        area.top += padding.top;
        area.right -= padding.right;
        area.bottom -= padding.bottom;
        const int availableWidth = area.right - area.left;
        const int availableHeight = area.bottom - area.top;
        SIZE size = child->MeasureSize(SIZE{availableWidth, availableHeight});
        // A measured size of 0 means the page fills the available width. The limits apply
        // afterwards, the maximum last: 0 in an area 300 wide becomes 300, and a maximum of 200
        // cuts it to 200. The height follows the same rule.
        if (size.cx == 0) {
            size.cx = std::max(0, availableWidth);
        }
        size.cx = std::min(std::max(size.cx, static_cast<LONG>(child->GetMinCx())), static_cast<LONG>(child->GetMaxCx()));
        if (size.cy == 0) {
            size.cy = std::max(0, availableHeight);
        }
        size.cy = std::min(std::max(size.cy, static_cast<LONG>(child->GetMinCy())), static_cast<LONG>(child->GetMaxCy()));
        child->SetBounds(RECT{area.left, area.top, area.left + size.cx, area.top + size.cy}, false);
    }
}

}  // namespace SkinUI
