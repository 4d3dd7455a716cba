/*
 * Lays out, paints and scrolls the rows of a list, taking line size and columns from the owner's
 * style. SetBounds measures the rows, places them at the current scroll offset and passes the
 * total extent to the scroll bars. Painting numbers the rows before they draw and adds the lines
 * afterwards. Horizontal scrolling also shifts the header captions and the column rectangles in
 * the shared style, and most input goes to the owner.
 */
#include "ui/controls/list/list_body_ui.h"

#include <algorithm>

#include "ui/controls/list/item_rows_paint.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

namespace {

// The lower bound wins if the two conflict: value 5 with low 10 and high 3 gives 10.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

void CListBodyUI::SetBounds(RECT bounds, bool invalidate)
{
    CControlUI::SetBounds(bounds, invalidate);
    const RECT content = CContainerUI::GetContentRect();
    const int w = content.right - content.left;
    const int h = content.bottom - content.top;

    int neededWidth = w;
    if (IsShownBar(horizontalScrollBar_)) {
        // The bar's range is the part that does not fit, so visible width plus range restores the
        // full content width.
        neededWidth += horizontalScrollBar_->GetValueRange();
    }
    int rowSpacing = childSpacing_;
    UIListStyleRecord* style = owner_ != nullptr ? owner_->GetListStyle() : nullptr;
    if (style != nullptr) {
        rowSpacing += style->horzLineSize;
        if (style->columnCount > 0) {
            // Columns replace the width worked out so far, so the rows line up with them whatever
            // the body's own width is.
            neededWidth = style->ColumnsWidth();
        }
    }

    int count = 0;
    int widest = 0;
    const int childCount = CContainerUI::GetChildCount();
    for (int i = 0; i < childCount; ++i) {
        CControlUI* child = CContainerUI::GetChildAt(i);
        if (!child->IsShown() || child->IsFloating()) {
            continue;
        }
        // This first pass only finds the widest row and the row count; nothing is placed yet.
        const SIZE measured = child->MeasureSize(SIZE{neededWidth, h});
        widest = std::max(widest, Clamp(std::max<int>(measured.cx, 0), child->GetMinCx(), child->GetMaxCx()));
        ++count;
    }
    CListHeaderUI* header = owner_ != nullptr ? owner_->GetHeaderControl() : nullptr;
    if (header != nullptr && header->CContainerUI::GetChildCount() > 0) {
        // A header with captions dictates the scrollable width, overriding the widest row.
        widest = std::max<int>(header->MeasureSize(SIZE{w, h}).cx, 0);
    }

    int left = content.left;
    int top = content.top;
    if (IsShownBar(verticalScrollBar_)) {
        // Rows are placed at already scrolled positions: with a scroll value of 40 the first row
        // starts 40 above the content area.
        top -= verticalScrollBar_->GetScrollValue();
    }
    if (IsShownBar(horizontalScrollBar_)) {
        left -= horizontalScrollBar_->GetScrollValue();
    }
    int remaining = h;
    int totalHeight = 0;
    for (int i = 0; i < childCount; ++i) {
        CControlUI* child = CContainerUI::GetChildAt(i);
        if (!child->IsShown()) {
            continue;
        }
        if (child->IsFloating()) {
            // Floating children are placed separately and take no room in the stack.
            PlaceFloatingChild(i);
            continue;
        }
        const RECT p = child->GetPaddingRect();
        int availableWidth = neededWidth - p.left - p.right;
        // A fixed size, where set, takes the place of the maximum as the cap.
        const int widthCap = child->GetFixedCx() != 0 ? child->GetFixedCx() : child->GetMaxCx();
        availableWidth = std::min(availableWidth, widthCap);
        int availableHeight = remaining - p.top;
        const int heightCap = child->GetFixedCy() != 0 ? child->GetFixedCy() : child->GetMaxCy();
        availableHeight = std::min(availableHeight, heightCap);
        const SIZE measured = child->MeasureSize(SIZE{availableWidth, availableHeight});
        const int height = Clamp(measured.cy, child->GetMinCy(), child->GetMaxCy());
        // Rows fill the width instead of using their measured one. With 300 needed, 5 of padding
        // on each side and a maximum of 9999, the width is cut to 290; a fixed width of 120 gives
        // 120. The minimum is applied last and may exceed the available width.
        int width = child->GetMaxCx() != 0 ? child->GetMaxCx() : neededWidth - p.left - p.right;
        width = std::max(width, 0);
        width = std::min(width, availableWidth);
        width = std::max(width, child->GetMinCx());
        const int x = left + p.left;
        const int y = top + p.top;
        child->SetBounds(RECT{x, y, x + width, y + height + p.bottom}, false);
        const int step = p.top + height + p.bottom;
        top += step + rowSpacing;
        remaining -= step + rowSpacing;
        // Spacing is left out here and added once below, because there is none after the last row.
        totalHeight += step;
    }
    // Three rows of 20 with a spacing of 2 give 60 + 2 * 2 = 64.
    const int spacingTotal = count > 0 ? (count - 1) * rowSpacing : 0;
    ArrangeScrollBars(content, widest, spacingTotal + totalHeight);
}

void CListBodyUI::HandleEvent(UIEventRecord& event)
{
    if (owner_ == nullptr) {
        CControlUI::HandleEvent(event);
        return;
    }
    // A body that takes no mouse input still lets the owner see the event.
    if (!AcceptsMouse() && IsMouseEvent(event.type)) {
        owner_->HandleEvent(event);
        return;
    }
    // The wheel scrolls sideways only while the pointer is over a usable horizontal bar; elsewhere
    // the owner gets it.
    if (event.type == kUIEventScrollWheel && IsShownBar(horizontalScrollBar_) && horizontalScrollBar_->IsUsable() &&
        PtInRect(&horizontalScrollBar_->GetBounds(), event.mousePoint)) {
        if (LOWORD(event.wParam) == 0) {
            owner_->ScrollLineLeft();
        } else {
            owner_->ScrollLineRight();
        }
        return;
    }
    owner_->HandleEvent(event);
}

bool CListBodyUI::PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    UIListStyleRecord* style = owner_ != nullptr ? owner_->GetListStyle() : nullptr;
    if (style == nullptr) {
        return CVerticalLayoutUI::PaintLayers(dc, dirty, stopControl);
    }
    // Must precede the painting, because the alternate-row background depends on these numbers.
    item_rows_paint::NumberRows(*this);
    // When painting stops early the lines are skipped too, and the caller learns of it through the
    // false result.
    if (!CVerticalLayoutUI::PaintLayers(dc, dirty, stopControl)) {
        return false;
    }
    item_rows_paint::PaintRowLines(*this, *style, dc, dirty);
    return true;
}

void CListBodyUI::SetScrollOffset(SIZE offset)
{
    // The shift is taken from the bar's value before and after the call, not from the requested
    // offset, so it matches what the bar really did. From 30 to 50 it is 20, and the captions move
    // 20 to the left.
    const int before = IsShownBar(horizontalScrollBar_) ? horizontalScrollBar_->GetScrollValue() : 0;
    CVerticalLayoutUI::SetScrollOffset(offset);
    const int dx = IsShownBar(horizontalScrollBar_) ? horizontalScrollBar_->GetScrollValue() - before : 0;
    CListHeaderUI* header = owner_ != nullptr ? owner_->GetHeaderControl() : nullptr;
    if (dx == 0 || header == nullptr) {
        return;
    }
    // Brings the column count up to date first, as it bounds the loop over the captions.
    owner_->RefreshColumnCount();
    UIListStyleRecord* style = owner_->GetListStyle();
    for (int i = 0; i < style->columnCount; ++i) {
        CControlUI* caption = header->CContainerUI::GetChildAt(i);
        if (!caption->IsShown() || caption->IsFloating()) {
            continue;
        }
        RECT moved = caption->GetBounds();
        OffsetRect(&moved, -dx, 0);
        caption->SetBounds(moved, false);
        // The style's copy moves with the caption, so both keep the same column positions.
        style->columns[i] = moved;
    }
    header->RequestRepaint();
}

}  // namespace SkinUI
