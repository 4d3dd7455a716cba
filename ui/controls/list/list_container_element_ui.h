/*
 * Declares a list row that combines a full container with the shared list item behaviour. The
 * container side lays out and paints the children, while the item side connects the row to its
 * owner's selection and style.
 */
#pragma once

#include "ui/controls/list/list_item_base.h"
#include "ui/core/container/container_ui.h"

namespace SkinUI {

// A row that is a container of arbitrary controls ("ListContainerElement"),
// with the owner's item background under them and an expanded state.
class CListContainerElementUI : public CContainerUI, public ListItemBase {
public:
    CListContainerElementUI() = default;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    bool PerformAction() override;
    void SetShown(bool show = true) override;
    void SetUsable(bool enable = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE MeasureSize(SIZE available) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;

    bool SetItemSelected(bool select, bool notify = true) override;
    // Reports the stored flag, which can be true even for a row that is not expandable.
    bool IsItemExpanded() const override { return expanded_; }
    bool SetItemExpandedState(bool expand) override;
    // The text hooks are empty because the row has no text of its own; its child controls draw
    // theirs.
    void PaintItemText(HDC, const RECT&, DWORD) override {}
    void PaintItemStateText(HDC, const RECT&) override {}

    // Only stores the permission: the expanded state stays as it is and the owner is not told.
    void SetExpandable(bool expandable) { expandable_ = expandable; }
    bool IsExpandable() const { return expandable_; }

protected:
    void PaintItemBackground(HDC dc);

private:
    // Off by default, so expansion requests do not reach the owner until this is set.
    bool expandable_ = false;
    bool expanded_ = false;
};

}  // namespace SkinUI
