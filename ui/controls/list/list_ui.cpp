/*
 * Runs a list made of a header and a scrolling body that are both children of the list control.
 * Selection and expansion are held here as indexes, while the items keep their own state and may
 * refuse a change, in which case the index goes back to -1. Scrolling is passed to the body, so
 * the list's scroll calls and ScrollItemIntoView work on the same offset. A successful selection
 * scrolls the item into view, then takes the focus and notifies if asked.
 */
#include "ui/controls/list/list_ui.h"

#include <cwchar>

#include "ui/controls/list/list_body_ui.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

CListUI::CListUI()
{
    body_ = new CListBodyUI(this);
    header_ = new CListHeaderUI;
    CListUI::AppendChild(header_);
    // The body is attached through the base container directly, bypassing the list's own
    // AppendChild, which the header goes through.
    CContainerUI::AppendChild(body_);
}

const wchar_t* CListUI::GetTypeName() const { return L"List"; }

void* CListUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr) {
        if (wcscmp(name, L"List") == 0) {
            return this;
        }
        if (wcscmp(name, L"IList") == 0 || wcscmp(name, L"IListOwner") == 0) {
            // The cast matters: callers turn the void pointer straight back into IListUI, whose
            // address may differ from that of the whole object.
            return static_cast<IListUI*>(this);
        }
    }
    return CVerticalLayoutUI::LookupInterface(name);
}

UINT CListUI::GetBehaviorFlags() const { return AcceptsKeyboard() ? static_cast<UINT>(kUIBehaviorTabStop) : 0u; }

bool CListUI::SelectItemAt(int index, bool takeFocus, bool notify)
{
    // Selecting the current index again succeeds without scrolling, focus or notification; so does
    // -1 when nothing is selected.
    if (index == selectedIndex_) {
        return true;
    }
    const int previous = selectedIndex_;
    // The old item is deselected before the new one is checked, so a failed call leaves nothing
    // selected. Passing -1 is thus the way to clear the selection, though it returns false.
    if (selectedIndex_ >= 0) {
        if (IListItemUI* item = AsListItem(GetChildAt(selectedIndex_))) {
            item->SetItemSelected(false, notify);
        }
        selectedIndex_ = -1;
    }
    if (index < 0) {
        return false;
    }
    CControlUI* control = GetChildAt(index);
    IListItemUI* item = AsListItem(control);
    if (control == nullptr || !control->IsShown() || !control->IsUsable() || item == nullptr) {
        return false;
    }
    // Set before the item is asked, and taken back if it refuses. ScrollItemIntoView below does
    // nothing while this is negative.
    selectedIndex_ = index;
    if (!item->SetItemSelected(true, notify)) {
        selectedIndex_ = -1;
        return false;
    }
    ScrollItemIntoView(index);
    if (takeFocus) {
        control->TakeFocus();
    }
    if (notify && manager_ != nullptr) {
        // Carries the new index and the former one: going from 2 to 5 sends 5 and 2, and a first
        // selection sends -1 as the former.
        manager_->RaiseNotification(this, L"itemselect", static_cast<WPARAM>(index), static_cast<LPARAM>(previous));
    }
    return true;
}

bool CListUI::SetItemExpanded(int index, bool expand)
{
    // Unless several rows may be open, the one recorded as expanded is collapsed before another is
    // tried, so a failed attempt leaves no row recorded.
    if (expandedIndex_ >= 0 && !style_.multiExpanding) {
        if (IListItemUI* item = AsListItem(GetChildAt(expandedIndex_))) {
            item->SetItemExpandedState(false);
        }
        expandedIndex_ = -1;
    }
    if (expand) {
        CControlUI* control = GetChildAt(index);
        IListItemUI* item = AsListItem(control);
        if (control == nullptr || !control->IsShown() || item == nullptr) {
            return false;
        }
        expandedIndex_ = index;
        if (!item->SetItemExpandedState(true)) {
            expandedIndex_ = -1;
            return false;
        }
    }
    MarkForRelayout();
    return true;
}

void CListUI::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0) {
        return;
    }
    const SIZE offset = body_->GetScrollOffset();
    // The body takes an absolute offset, so the distance is added to the current one.
    body_->SetScrollOffset(SIZE{offset.cx + dx, offset.cy + dy});
}

void CListUI::ScrollItemIntoView(int index)
{
    // Guards the selection, not the index passed in; without a selected item nothing scrolls.
    if (selectedIndex_ < 0) {
        return;
    }
    CControlUI* item = GetChildAt(index);
    if (item == nullptr) {
        return;
    }
    const RECT& body = body_->GetBounds();
    const RECT inset = body_->GetInsetRect();
    // The visible band is the body less its top and bottom inset and, when shown, the horizontal
    // scroll bar, which would otherwise cover the last row.
    RECT band = {body.left, body.top + inset.top, body.right, body.bottom - inset.bottom};
    const CScrollBarUI* horizontal = body_->GetHorzScrollBar();
    if (horizontal != nullptr && horizontal->IsShown()) {
        band.bottom -= horizontal->GetFixedCy();
    }
    const RECT& r = item->GetBounds();
    if (r.top >= band.top && r.bottom < band.bottom) {
        return;
    }
    int dy = 0;
    if (r.top < band.top) {
        dy = r.top - band.top;
    }
    // Scrolls just far enough: with a band of 100 to 284, a row at 290 to 310 gives 26 and one at
    // 80 to 100 gives -20. For a row that overhangs both ends, this second test wins and its
    // bottom is aligned.
    if (r.bottom > band.bottom) {
        dy = r.bottom - band.bottom;
    }
    ScrollBy(0, dy);
}

// ---- Scrolling and spacing belong to the body ----

int CListUI::GetChildSpacing() const { return body_->GetChildSpacing(); }
void CListUI::SetChildSpacing(int spacing) { body_->SetChildSpacing(spacing); }
SIZE CListUI::GetScrollOffset() const { return body_->GetScrollOffset(); }
SIZE CListUI::GetScrollExtent() const { return body_->GetScrollExtent(); }
void CListUI::SetScrollOffset(SIZE offset) { body_->SetScrollOffset(offset); }
void CListUI::ScrollLineUp() { body_->ScrollLineUp(); }
void CListUI::ScrollLineDown() { body_->ScrollLineDown(); }
void CListUI::ScrollPageUp() { body_->ScrollPageUp(); }
void CListUI::ScrollPageDown() { body_->ScrollPageDown(); }
void CListUI::ScrollToTop() { body_->ScrollToTop(); }
void CListUI::ScrollToBottom() { body_->ScrollToBottom(); }
void CListUI::ScrollLineLeft() { body_->ScrollLineLeft(); }
void CListUI::ScrollLineRight() { body_->ScrollLineRight(); }
void CListUI::ScrollPageLeft() { body_->ScrollPageLeft(); }
void CListUI::ScrollPageRight() { body_->ScrollPageRight(); }
void CListUI::ScrollToLeftEnd() { body_->ScrollToLeftEnd(); }
void CListUI::ScrollToRightEnd() { body_->ScrollToRightEnd(); }
void CListUI::ConfigureScrollBars(bool verticalWanted, bool horizontalWanted)
{
    body_->ConfigureScrollBars(verticalWanted, horizontalWanted);
}
// The bars are the body's own and can be null, as the check in ScrollItemIntoView allows for.
CScrollBarUI* CListUI::GetVertScrollBar() const { return body_->GetVertScrollBar(); }
CScrollBarUI* CListUI::GetHorzScrollBar() const { return body_->GetHorzScrollBar(); }

}  // namespace SkinUI
