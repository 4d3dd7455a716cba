/*
 * Arranges children in a grid of equal cells. SetBounds copies the settings and scroll state into
 * a TileFrame, has PlanTileGrid choose the columns and spacing, and then asks PlaceTileChild for a
 * rectangle per shown, non-floating child. The size the grid needs goes to the scroll bars last.
 * Setters and attributes change the settings and mark the control for relayout.
 */
#include "ui/core/layout/tile_layout_ui.h"

#include <cwchar>

#include "ui/core/layout/layout_pass.h"
#include "ui/core/layout/tile_plan.h"

namespace SkinUI {

CTileLayoutUI::CTileLayoutUI() = default;

const wchar_t* CTileLayoutUI::GetTypeName() const { return L"TileLayout"; }

void* CTileLayoutUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"TileLayout") == 0) {
        // The pointer travels as void*, so the caller has to cast it back to exactly
        // CTileLayoutUI*.
        return this;
    }
    return CContainerUI::LookupInterface(name);
}

void CTileLayoutUI::SetItemSize(int cx, int cy)
{
    // An unchanged size costs no new layout. Other values are stored unchecked; PlanTileGrid copes
    // with a width of zero or less.
    if (itemSize_.cx == cx && itemSize_.cy == cy) {
        return;
    }
    itemSize_ = SIZE{cx, cy};
    MarkForRelayout();
}

void CTileLayoutUI::SetColumns(int columns)
{
    // A negative count is ignored and the current one stays, while 0 returns to fitting as many
    // columns as the width allows.
    if (columns < 0) {
        return;
    }
    columns_ = columns;
    MarkForRelayout();
}

void CTileLayoutUI::SetChildVPadding(int spacing)
{
    // Unlike a negative column count, a negative spacing is not ignored but stored as 0.
    rowSpacing_ = spacing < 0 ? 0 : spacing;
    MarkForRelayout();
}

void CTileLayoutUI::SetBounds(RECT bounds, bool invalidate)
{
    RECT content;
    if (!BeginLayoutPass(*this, bounds, invalidate, content)) {
        return;
    }
    const int count = children_.GetSize();

    TileFrame frame;
    frame.content = content;
    frame.itemSize = itemSize_;
    frame.columns = columns_;
    frame.columnSpacing = childSpacing_;
    frame.rowSpacing = rowSpacing_;
    frame.horzAlign = childHorzAlign_;
    frame.vertAlign = childVertAlign_;
    frame.horzBar = ScrollStateOf(horizontalScrollBar_);
    frame.vertBar = ScrollStateOf(verticalScrollBar_);

    int laidOut = 0;
    for (int i = 0; i < count; ++i) {
        const CControlUI* child = static_cast<CControlUI*>(children_[i]);
        // Only children that will be placed in a cell count towards the size of the grid.
        laidOut += child->IsShown() && !child->IsFloating() ? 1 : 0;
    }
    const TileGrid grid = PlanTileGrid(frame, laidOut);
    // Kept for GetColumnsInUse, since columns_ may be 0. A pass without children returns earlier
    // and leaves the previous value.
    columnsInUse_ = grid.columns;

    for (int i = 0; i < count; ++i) {
        CControlUI* child = static_cast<CControlUI*>(children_[i]);
        if (!child->IsShown()) {
            continue;
        }
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
            continue;
        }
        const SIZE maximum = {child->GetMaxCx(), child->GetMaxCy()};
        // The index is the position in the list, not a running count of placed children, so a
        // hidden or floating child leaves its cell empty.
        child->SetBounds(PlaceTileChild(frame, grid, i, child->GetPaddingRect(), maximum), false);
    }
    ArrangeScrollBars(content, grid.needed.cx, grid.needed.cy);
}

void CTileLayoutUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name != nullptr && value != nullptr) {
        if (wcscmp(name, L"itemsize") == 0) {
            // "cx,cy": the second number starts one character after the first.
            wchar_t* end = nullptr;
            const long cx = wcstol(value, &end, 10);
            // For "100,60" the first parse stops at the comma and the second starts at the 6. For
            // "100" it stops at the terminator, and the check keeps end + 1 from reading past the
            // string; the height is then 0.
            const long cy = *end != L'\0' ? wcstol(end + 1, nullptr, 10) : 0;
            SetItemSize(static_cast<int>(cx), static_cast<int>(cy));
            return;
        }
        if (wcscmp(name, L"columns") == 0) {
            SetColumns(static_cast<int>(wcstol(value, nullptr, 10)));
            return;
        }
        if (wcscmp(name, L"childvpadding") == 0) {
            SetChildVPadding(static_cast<int>(wcstol(value, nullptr, 10)));
            return;
        }
    }
    CContainerUI::ApplyAttribute(name, value);
}

}  // namespace SkinUI
