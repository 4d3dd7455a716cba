#pragma once

#include <windows.h>

#include "ui/controls/list/list_interfaces.h"

namespace SkinUI {

class CControlUI;

// Hot bit of an item's state.
constexpr UINT kListItemHot = 0x08;
// Behaviour bit list items carry (read by nothing in the framework).
constexpr UINT kListItemBehavior = 0x4;

// The part of IListItemUI every item keeps alike: its index, display index,
// selected flag, hot state and owner.
class ListItemBase : public IListItemUI {
public:
    int GetItemIndex() const override { return index_; }
    void SetItemIndex(int index) override { index_ = index; }
    int GetDisplayIndex() const override { return displayIndex_; }
    void SetDisplayIndex(int index) override { displayIndex_ = index; }
    IListOwnerUI* GetOwner() override { return owner_; }
    void SetOwner(CControlUI* owner) override;
    bool IsItemSelected() const override { return selected_; }

    UINT GetItemState() const { return itemState_; }

protected:
    ~ListItemBase() = default;

    // The selection step both item families share: false while disabled,
    // true when nothing changes; otherwise stored and, when selecting, told
    // to the owner with (own index, `ownerTakeFocus`, `ownerNotify`).
    bool StoreSelection(CControlUI& self, bool select, bool ownerTakeFocus, bool ownerNotify);
    // Hiding a selected item deselects it, in the owner too.
    void DeselectIfHidden(CControlUI& self);
    // Disabled items are never hot.
    void ClearStateIfDisabled(CControlUI& self);
    // What a row does with the mouse: a press (left or right) reports
    // "itemclick" and selects an enabled row, moves and releases do nothing,
    // enter and leave keep the hot state. True when the event ends here.
    bool HandleRowMouse(CControlUI& self, const UIEventRecord& event);
    // "itemactivate" after a successful action.
    static bool RaiseActivateAfter(CControlUI& self, bool performed);

    // "IListItem" and the item's own `typeName` answer `self`'s interfaces;
    // anything else answers null.
    void* LookupItemInterface(const wchar_t* name, const wchar_t* typeName, void* self);

    // Where an item sends an event nobody else takes.
    using ItemEventFallback = void (*)(CControlUI& self, UIEventRecord& event);
    // Hands an event to the owner, or to `fallback` when the item has none.
    void ForwardToOwner(CControlUI& self, UIEventRecord& event, ItemEventFallback fallback);
    // The first steps of every item's event handling: mouse input of an item
    // that takes no mouse goes on (`ignoredMouse` when ownerless), and a double
    // click or Return activates an enabled item. True when the event ends here.
    bool HandleIgnoredMouseOrActivation(CControlUI& self, UIEventRecord& event, ItemEventFallback ignoredMouse);

    // The item's background colour and images by state. `containerRules`:
    // hot before selected, zero colours skipped.
    void PaintItemBackground(CControlUI& self, HDC dc, const RECT& rect, UIImageDrawRecord& ownBackImage,
                             bool containerRules);

    int index_ = -1;
    int displayIndex_ = 0;
    bool selected_ = false;
    UINT itemState_ = 0;
    IListOwnerUI* owner_ = nullptr;  // not owned
};

// Repaints the part of the control that its ancestors leave visible.
void RepaintVisiblePart(CControlUI& control);

}  // namespace SkinUI
