/*
 * Lays out and paints a list row whose children line up with the owner's columns. SetBounds reads
 * the column rectangles from the owner's shared style and gives them out to the children in order;
 * PaintLayers reads the same style again to draw the lines between the columns. Both handle a row
 * that has no owner, or whose owner gives no style.
 */
#include "ui/controls/list/list_hbox_element_ui.h"

#include <cwchar>

#include "ui/core/render/ui_render.h"

namespace SkinUI {

const wchar_t* CListHBoxElementUI::GetTypeName() const { return L"ListHBoxElement"; }

void* CListHBoxElementUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"ListHBoxElement") == 0) {
        return this;
    }
    return CListContainerElementUI::LookupInterface(name);
}

void CListHBoxElementUI::SetBounds(RECT bounds, bool invalidate)
{
    if (owner_ == nullptr) {
        CContainerUI::SetBounds(bounds, invalidate);
        return;
    }
    CControlUI::SetBounds(bounds, invalidate);
    const UIListStyleRecord* style = owner_->GetListStyle();
    if (style == nullptr) {
        return;
    }
    // Moves on only for children placed in a column, so a hidden or floating one uses none up: of
    // A, B and C with B hidden, A takes column 0 and C column 1.
    int column = 0;
    for (int i = 0; i < CContainerUI::GetChildCount(); ++i) {
        CControlUI* child = CContainerUI::GetChildAt(i);
        if (!child->IsShown()) {
            continue;
        }
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
            continue;
        }
        const RECT p = child->GetPaddingRect();
        if (style->columnCount <= 0) {
            child->SetBounds(RECT{position_.left + p.left, position_.top + p.top, position_.right - p.right,
                                  position_.bottom - p.bottom},
                             false);
            continue;
        }
        if (column >= style->columnCount) {
            continue;  // more children than columns: the rest stay where they are
        }
        const RECT& c = style->columns[column];
        // Left and right come from the column, top and bottom from the row. A column from 100 to
        // 200 with side paddings of 4 and a line of 2 gives 104 to 194; the last column has no
        // line to make room for.
        RECT cell = {c.left + p.left, position_.top + p.top, c.right - p.right, position_.bottom - p.bottom};
        if (style->vertLineSize > 0 && column < style->columnCount - 1) {
            cell.right -= style->vertLineSize;
        }
        child->SetBounds(cell, false);
        ++column;
    }
}

bool CListHBoxElementUI::PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    const UIListStyleRecord* style = owner_ != nullptr ? owner_->GetListStyle() : nullptr;
    if (style == nullptr) {
        return true;
    }
    // Background first, then lines, then children, so that each is drawn over the one before.
    PaintItemBackground(dc);
    if (style->vertLineSize > 0) {
        const DWORD color = ApplyHslShift(style->vertLineColor);
        for (int i = 0; i + 1 < style->columnCount; ++i) {
            const int x = style->columns[i].right - style->vertLineSize / 2;
            CUIRender::StrokeLine(dc, RECT{x, position_.top, x, position_.bottom}, style->vertLineSize, color,
                                  PS_SOLID);
        }
    }
    return CContainerUI::PaintLayers(dc, dirty, stopControl);
}

}  // namespace SkinUI
