#pragma once

#include "ui/controls/list/list_interfaces.h"

namespace SkinUI {

class CContainerUI;

// The bookkeeping every list owner does when its items change: each item
// knows its owner and its index, and the owner's selected index keeps
// pointing at the same item. `items` is the container that holds the items
// (the list's body, the combo itself); its own child operations are used.
namespace list_item_ownership {

// Items [first, last) learn their position again.
void ReindexItems(CContainerUI& items, int first, int last);

// Appends the control; an item learns its owner and index first.
bool AppendItem(CContainerUI& items, CControlUI* owner, CControlUI* control);

// Inserts the control at the index; the items after it are renumbered and a
// selection at or after the index moves with its item.
bool InsertItem(CContainerUI& items, CControlUI* owner, CControlUI* control, int index, int& selectedIndex);

// What became of the selection after a removal.
enum class RemovalEffect { None, SelectionRemoved };

// Removes the item at the index and renumbers the rest; a selection after it
// moves with its item. False when there is no such item.
bool RemoveItemAt(CContainerUI& items, int index, bool keep, int& selectedIndex, RemovalEffect& effect);

// Moves `count` items starting with `first` to the new index (count 1 and
// `range` false: a plain move without range checks), renumbering what moved
// and keeping the selection on its item.
bool MoveItems(CContainerUI& items, CControlUI* first, int count, int newIndex, bool range, int& selectedIndex);

}  // namespace list_item_ownership
}  // namespace SkinUI
