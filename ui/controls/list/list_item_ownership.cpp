/*
 * Keeps the index stored in each list item, and the caller's selected index, in step with a
 * container whose children are added, removed or moved. The container is changed through calls
 * qualified with CContainerUI, so an override in the list or combo that uses these helpers is not
 * entered again. ReindexItems then renumbers the stretch that shifted. Children without the
 * IListItem interface take up a position but are told nothing.
 */
#include "ui/controls/list/list_item_ownership.h"

#include <algorithm>

#include "ui/core/container/container_ui.h"

namespace SkinUI {

IListItemUI* AsListItem(CControlUI* control)
{
    return control != nullptr ? static_cast<IListItemUI*>(control->LookupInterface(L"IListItem")) : nullptr;
}

namespace list_item_ownership {

void ReindexItems(CContainerUI& items, int first, int last)
{
    // Both ends are clamped, so callers may pass a range that runs past the children; an empty or
    // inverted range does nothing.
    last = std::min(last, items.CContainerUI::GetChildCount());
    for (int i = std::max(first, 0); i < last; ++i) {
        if (IListItemUI* item = AsListItem(items.CContainerUI::GetChildAt(i))) {
            item->SetItemIndex(i);
        }
    }
}

bool AppendItem(CContainerUI& items, CControlUI* owner, CControlUI* control)
{
    if (IListItemUI* item = AsListItem(control)) {
        item->SetOwner(owner);
        // The count before the append is the position the control is about to take.
        item->SetItemIndex(items.CContainerUI::GetChildCount());
    }
    return items.CContainerUI::AppendChild(control);
}

bool InsertItem(CContainerUI& items, CControlUI* owner, CControlUI* control, int index, int& selectedIndex)
{
    if (!items.CContainerUI::InsertChildAt(control, index)) {
        return false;
    }
    if (IListItemUI* item = AsListItem(control)) {
        item->SetOwner(owner);
        item->SetItemIndex(index);
    }
    ReindexItems(items, index + 1, items.CContainerUI::GetChildCount());
    // With selection 3, an insert at 3 pushes the selected item to 4; an insert at 4 leaves it
    // alone.
    if (selectedIndex >= index) {
        ++selectedIndex;
    }
    return true;
}

bool RemoveItemAt(CContainerUI& items, int index, bool keep, int& selectedIndex, RemovalEffect& effect)
{
    effect = RemovalEffect::None;
    if (index < 0 || !items.CContainerUI::RemoveChildAt(index, keep)) {
        return false;
    }
    // The child that followed the removed one now sits at this same index, so renumbering starts
    // here and not one further.
    ReindexItems(items, index, items.CContainerUI::GetChildCount());
    if (index == selectedIndex) {
        selectedIndex = -1;
        effect = RemovalEffect::SelectionRemoved;
    } else if (index < selectedIndex) {
        --selectedIndex;
    }
    return true;
}

bool MoveItems(CContainerUI& items, CControlUI* first, int count, int newIndex, bool range, int& selectedIndex)
{
    if (range && (first == nullptr || count < 0 || newIndex < 0)) {
        return false;
    }
    const int oldIndex = items.CContainerUI::GetChildIndex(first);
    if (oldIndex < 0) {
        return false;
    }
    if (oldIndex == newIndex) {
        return true;
    }
    const int size = items.CContainerUI::GetChildCount();
    if (range && (oldIndex + count > size || newIndex + count > size)) {
        return false;
    }
    // The selected item is remembered by pointer because the move changes positions; its
    // renumbered index is read back afterwards.
    IListItemUI* selected = AsListItem(items.CContainerUI::GetChildAt(selectedIndex));
    const bool moved = range ? items.CContainerUI::MoveChildRangeTo(first, count, newIndex)
                             : items.CContainerUI::MoveChildTo(first, newIndex);
    if (!moved) {
        return false;
    }
    // Everything between the old and new place shifts too: two items moved from 1 to 4 renumber
    // [1, 6).
    ReindexItems(items, std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + count);
    if (selected != nullptr) {
        selectedIndex = selected->GetItemIndex();
    }
    return true;
}

}  // namespace list_item_ownership
}  // namespace SkinUI
