/*
 * Lays out the list and derives the item columns from the header captions. Columns are computed
 * once before the base layout, so that they are current while the body is being laid out, and
 * again afterwards, when the scroll bars and the scroll offset are settled. A hidden header still
 * has to define columns, so its captions are made visible for the length of that calculation.
 */
#include "ui/controls/list/list_body_ui.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

namespace {

// Sets the inherited visibility of every caption, last to first.
void SetCaptionsInheritedShown(CListHeaderUI& header, bool shown)
{
    for (int i = header.CContainerUI::GetChildCount() - 1; i >= 0; --i) {
        header.CContainerUI::GetChildAt(i)->SetInheritedShown(shown);
    }
}

}  // namespace

void CListUI::LayOutHiddenHeader(const RECT& span)
{
    // PlaceColumns skips captions that are not shown, so they must count as shown until the
    // columns have been taken.
    SetCaptionsInheritedShown(*header_, true);
    header_->SetBounds(span, false);
    PlaceColumns();
    SetCaptionsInheritedShown(*header_, false);
    // The header keeps the visibility it inherits from the list.
    header_->SetInheritedShown(IsShown());
}

// The shift starts from each caption's present bounds, so captions need a fresh layout before
// every call, or the offsets would add up. With an offset of 30, a caption at 100 to 200 moves to
// 70 to 170, and its column gets the same rectangle.
void CListUI::PlaceColumns()
{
    const int sx = GetScrollOffset().cx;
    for (int i = 0; i < style_.columnCount; ++i) {
        CControlUI* caption = header_->CContainerUI::GetChildAt(i);
        if (!caption->IsShown() || caption->IsFloating()) {
            // Column i belongs to caption i, so a skipped caption leaves its entry as it was and
            // does not move the later ones down.
            continue;
        }
        if (sx > 0) {
            RECT moved = caption->GetBounds();
            OffsetRect(&moved, -sx, 0);
            caption->SetBounds(moved, false);
        }
        style_.columns[i] = caption->GetBounds();
    }
}

void CListUI::SetBounds(RECT bounds, bool invalidate)
{
    if (header_ != nullptr) {
        RefreshColumnCount();
        // Only the horizontal extent matters for columns, hence the zero top and bottom.
        const RECT span = {bounds.left + inset_.left, 0, bounds.right - inset_.right, 0};
        if (!header_->IsShown()) {
            LayOutHiddenHeader(span);
        } else {
            header_->SetBounds(span, false);
            PlaceColumns();
        }
    }
    CVerticalLayoutUI::SetBounds(bounds, invalidate);
    if (header_ == nullptr) {
        return;
    }
    RECT span = {position_.left + inset_.left, 0, position_.right - inset_.right, 0};
    const CScrollBarUI* vertical = GetVertScrollBar();
    if (vertical != nullptr && vertical->IsShown()) {
        // The vertical bar takes its width from the columns: a span of 400 with a bar of 16 leaves
        // 384.
        span.right -= vertical->GetFixedCx();
    }
    const CScrollBarUI* horizontal = GetHorzScrollBar();
    if (horizontal != nullptr && horizontal->IsShown()) {
        span.left -= horizontal->GetScrollValue();
        span.right += horizontal->GetValueRange() - horizontal->GetScrollValue();
    }
    RefreshColumnCount();
    if (!header_->IsShown()) {
        LayOutHiddenHeader(span);
    } else {
        PlaceColumns();
    }
}

void CListUI::OffsetBounds(int dx, int dy, bool invalidate)
{
    CContainerUI::OffsetBounds(dx, dy, invalidate);
    if (header_ != nullptr && !header_->IsShown()) {
        // A hidden header is moved explicitly and without a repaint, so that its bounds keep step
        // with the list.
        header_->OffsetBounds(dx, dy, false);
    }
}

}  // namespace SkinUI
