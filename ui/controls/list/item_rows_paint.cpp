/*
 * Walks a container's rows around its painting: one pass numbers the list items, the other draws
 * the separating lines. Both skip hidden and floating children, and both call the CContainerUI
 * accessors by qualified name, which bypasses overrides in derived containers.
 */
#include "ui/controls/list/item_rows_paint.h"

#include "ui/core/container/container_ui.h"
#include "ui/core/render/ui_clip.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace item_rows_paint {

void NumberRows(CContainerUI& rows)
{
    int n = 0;
    for (int i = 0; i < rows.CContainerUI::GetChildCount(); ++i) {
        CControlUI* child = rows.CContainerUI::GetChildAt(i);
        if (!child->IsShown() || child->IsFloating()) {
            continue;
        }
        // Only real list items use up a number; another visible control between two items leaves
        // no gap in the count.
        if (IListItemUI* item = AsListItem(child)) {
            item->SetDisplayIndex(n++);
        }
    }
}

void PaintRowLines(CContainerUI& rows, const UIListStyleRecord& style, HDC dc, const RECT& dirty)
{
    const int size = style.horzLineSize;
    if (size <= 0) {
        return;
    }
    const RECT content = rows.GetContentRect();
    RECT area;
    // Narrows the area to content, dirty region and bounds, and leaves early when nothing remains.
    if (!IntersectRect(&area, &content, &dirty) || !IntersectRect(&area, &area, &rows.GetBounds())) {
        return;
    }
    CUIClip clip;
    CUIClip::ClipToRect(dc, area, clip);
    const DWORD color = rows.ApplyHslShift(style.horzLineColor);
    for (int i = 0; i < rows.CContainerUI::GetChildCount(); ++i) {
        CControlUI* child = rows.CContainerUI::GetChildAt(i);
        if (!child->IsShown() || child->IsFloating()) {
            continue;
        }
        const RECT& b = child->GetBounds();
        const LONG top = b.bottom + child->GetPaddingRect().bottom;
        const RECT band = {b.left, top, b.right, top + size};
        if (band.top >= area.bottom) {
            break;  // rows run top to bottom: the rest lie below the area
        }
        RECT visible;
        if (IntersectRect(&visible, &band, &area)) {
            // The stroke is given by its centre: a line of size 3 whose band starts at 40 is drawn
            // at y = 41.
            const LONG y = band.top + size / 2;
            CUIRender::StrokeLine(dc, RECT{band.left, y, band.right, y}, size, color, PS_SOLID);
        }
    }
}

}  // namespace item_rows_paint
}  // namespace SkinUI
