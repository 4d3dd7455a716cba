/*
 * Routes the list's container operations to three places according to the kind of control. A
 * header becomes a child of the list itself, captions become children of the header, and
 * everything else goes to the body through the item ownership helpers. Changes to the header or
 * its captions also refresh the column count in the shared style, which the column layout relies
 * on. Calls written with CContainerUI:: choose the plain container version on purpose, past any
 * override.
 */
#include <cwchar>

#include "ui/controls/list/list_body_ui.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/controls/list/list_item_ownership.h"
#include "ui/controls/list/list_ui.h"

namespace SkinUI {

namespace ownership = list_item_ownership;

CListUI::ChildKind CListUI::KindOf(CControlUI* control)
{
    if (control->LookupInterface(L"ListHeader") != nullptr) {
        return ChildKind::Header;
    }
    // This is a substring test, so a type whose name merely contains "ListHeaderItem" is also
    // routed to the header.
    if (wcsstr(control->GetTypeName(), L"ListHeaderItem") != nullptr) {
        return ChildKind::HeaderItem;
    }
    return ChildKind::Item;
}

void CListUI::RefreshColumnCount()
{
    const int captions = header_ != nullptr ? header_->CContainerUI::GetChildCount() : 0;
    // Captions beyond the limit stay in the header but get no column, which keeps the column index
    // within the style's fixed capacity.
    style_.columnCount = captions < kListMaxColumns ? captions : kListMaxColumns;
}

bool CListUI::AdoptHeader(CControlUI* control)
{
    auto* header = static_cast<CListHeaderUI*>(control->LookupInterface(L"ListHeader"));
    if (header != header_) {
        // A header gives way to a new one only while it has no captions. Adding the header already
        // in use skips this block, so it cannot remove itself.
        if (header_ != nullptr && header_->CContainerUI::GetChildCount() == 0) {
            CContainerUI::RemoveChild(header_, false);
            header_ = header;
        } else if (header_ == nullptr) {
            header_ = header;
        }
        // A second header while the first still has captions stays a plain
        // child: the list keeps using the one it has.
    }
    RefreshColumnCount();
    // Position 0 puts the header ahead of the body. An index passed to InsertChildAt is therefore
    // not used for headers.
    return CContainerUI::InsertChildAt(control, 0);
}

bool CListUI::AppendChild(CControlUI* control)
{
    if (control == nullptr) {
        return false;
    }
    switch (KindOf(control)) {
    case ChildKind::Header:
        return AdoptHeader(control);
    case ChildKind::HeaderItem: {
        // Without a header a caption has nowhere to go: the result is false and the control has
        // been added to nothing.
        const bool added = header_ != nullptr && header_->CContainerUI::AppendChild(control);
        RefreshColumnCount();
        return added;
    }
    case ChildKind::Item:
        break;
    }
    return ownership::AppendItem(*body_, this, control);
}

bool CListUI::InsertChildAt(CControlUI* control, int index)
{
    if (control == nullptr) {
        return false;
    }
    switch (KindOf(control)) {
    case ChildKind::Header:
        return AdoptHeader(control);
    case ChildKind::HeaderItem: {
        const bool added = header_ != nullptr && header_->CContainerUI::InsertChildAt(control, index);
        RefreshColumnCount();
        return added;
    }
    case ChildKind::Item:
        break;
    }
    return ownership::InsertItem(*body_, this, control, index, selectedIndex_);
}

bool CListUI::RemoveChild(CControlUI* control, bool keep)
{
    if (control == nullptr) {
        return false;
    }
    switch (KindOf(control)) {
    case ChildKind::Header:
        if (control == header_) {
            // The list never lives on with a freed header: it goes without one.
            header_ = nullptr;
            // With no header there are no captions, so the item style must not go on describing
            // the old columns.
            style_.columnCount = 0;
        }
        return CContainerUI::RemoveChild(control, keep);
    case ChildKind::HeaderItem: {
        const bool removed = header_ != nullptr && header_->CContainerUI::RemoveChild(control, keep);
        RefreshColumnCount();
        return removed;
    }
    case ChildKind::Item:
        break;
    }
    return RemoveItemAt(body_->CContainerUI::GetChildIndex(control), keep);
}

bool CListUI::RemoveChildAt(int index, bool keep) { return RemoveItemAt(index, keep); }

bool CListUI::RemoveItemAt(int index, bool keep)
{
    ownership::RemovalEffect effect;
    if (!ownership::RemoveItemAt(*body_, index, keep, selectedIndex_, effect)) {
        return false;
    }
    // The items after the removed one have moved up by one, so the search for a new selection
    // starts at the same index. If item 3 goes, the former item 4 is now at 3 and is considered
    // first. The new selection is notified but does not take the focus.
    if (effect == ownership::RemovalEffect::SelectionRemoved) {
        SelectItemAt(FindSelectableItem(index, false), false, true);
    }
    return true;
}

void CListUI::RemoveAllChildren()
{
    // Both indexes are cleared before the items go, so neither refers to an item that no longer
    // exists. No selection notification is raised here, and the header with its captions stays.
    selectedIndex_ = -1;
    expandedIndex_ = -1;
    body_->CContainerUI::RemoveAllChildren();
}

bool CListUI::MoveChildTo(CControlUI* child, int newIndex)
{
    if (child == nullptr) {
        return false;
    }
    switch (KindOf(child)) {
    case ChildKind::Header:
        return CContainerUI::MoveChildTo(child, newIndex);
    case ChildKind::HeaderItem:
        return header_ != nullptr && header_->CContainerUI::MoveChildTo(child, newIndex);
    case ChildKind::Item:
        break;
    }
    return ownership::MoveItems(*body_, child, 1, newIndex, false, selectedIndex_);
}

bool CListUI::MoveChildRangeTo(CControlUI* firstChild, int count, int newIndex)
{
    // A count of zero passes this check and is left to MoveItems, while negative counts and
    // positions are refused for every kind of child.
    if (firstChild == nullptr || count < 0 || newIndex < 0) {
        return false;
    }
    switch (KindOf(firstChild)) {
    case ChildKind::Header:
        return CContainerUI::MoveChildTo(firstChild, newIndex);
    case ChildKind::HeaderItem:
        return header_ != nullptr && header_->CContainerUI::MoveChildTo(firstChild, newIndex);
    case ChildKind::Item:
        break;
    }
    return ownership::MoveItems(*body_, firstChild, count, newIndex, true, selectedIndex_);
}

// Indexes count body items only, so the header and its captions cannot be reached through this
// method or GetChildCount.
CControlUI* CListUI::GetChildAt(int index) const { return body_->CContainerUI::GetChildAt(index); }

int CListUI::GetChildCount() const { return body_->CContainerUI::GetChildCount(); }

// The meaning of the result depends on the control: a header's index is among the list's own
// children, a caption's is within the header and an item's is within the body. Only the last can
// be handed back to GetChildAt.
int CListUI::GetChildIndex(CControlUI* control) const
{
    if (control == nullptr) {
        return -1;
    }
    switch (KindOf(control)) {
    case ChildKind::Header:
        return CContainerUI::GetChildIndex(control);
    case ChildKind::HeaderItem:
        return header_ != nullptr ? header_->CContainerUI::GetChildIndex(control) : -1;
    case ChildKind::Item:
        break;
    }
    return body_->CContainerUI::GetChildIndex(control);
}

}  // namespace SkinUI
