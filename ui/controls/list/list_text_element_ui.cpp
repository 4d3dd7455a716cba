/*
 * Draws and measures a row whose cell texts come from the list's text source, and makes markup
 * links in those cells clickable. Painting is what fills the link rectangles and texts; the
 * cursor, hover and click handling then test the mouse against the rectangles of the last paint.
 * Until a row has been painted with markup on, it therefore has no links. Sizing and caching are
 * left to the label row's MeasureText, with the column total passed in as the width.
 */
#include "ui/controls/list/list_text_element_ui.h"

#include <cwchar>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

const wchar_t* CListTextElementUI::GetTypeName() const { return L"ListTextElement"; }

void* CListTextElementUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"ListTextElement") == 0) {
        return this;
    }
    return CListLabelElementUI::LookupInterface(name);
}

// The set-cursor flag is asked for only while links exist, so the answer can change with each
// paint.
UINT CListTextElementUI::GetBehaviorFlags() const
{
    if (IsUsable() && linkCount_ > 0) {
        return kListItemBehavior | kUIBehaviorWantsSetCursor;
    }
    return kListItemBehavior;
}

void CListTextElementUI::SetOwner(CControlUI* owner)
{
    CListLabelElementUI::SetOwner(owner);
    if (owner != nullptr) {
        // The interface is looked up once and kept, since cell texts and forwarded mouse events
        // need the list rather than the plain control.
        list_ = static_cast<IListUI*>(owner->LookupInterface(L"IList"));
    }
}

// A text source has the last word: when it returns null the cell is blank, even if a fallback was
// allowed. The row's own text serves only without a source.
CUIString CListTextElementUI::CellText(int column, bool ownTextFallback)
{
    IListTextSourceUI* source = list_ != nullptr ? list_->GetTextSource() : nullptr;
    if (source != nullptr) {
        const wchar_t* text = source->GetItemText(this, index_, column);
        return CUIString(text != nullptr ? text : L"");
    }
    return ownTextFallback ? text_ : CUIString();
}

int CListTextElementUI::LinkAt(POINT point) const
{
    for (int i = 0; i < linkCount_; ++i) {
        if (PtInRect(&linkRects_[i], point)) {
            return i;
        }
    }
    return -1;
}

bool CListTextElementUI::HandleLinkEvent(UIEventRecord& event)
{
    // Set-cursor and button-up end here only when they hit a link; mouse moves always go on, so
    // the row's normal hover handling still runs.
    switch (event.type) {
    case kUIEventSetCursor:
        if (LinkAt(event.mousePoint) >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return true;
        }
        return false;
    case kUIEventButtonUp: {
        const int link = LinkAt(event.mousePoint);
        if (link >= 0 && IsUsable()) {
            if (manager_ != nullptr) {
                // The notification carries the link's index, which the receiver can pass to
                // GetLinkText.
                manager_->RaiseNotification(this, L"link", static_cast<WPARAM>(link));
            }
            return true;
        }
        return false;
    }
    case kUIEventMouseMove:
        if (linkCount_ > 0) {
            const int link = LinkAt(event.mousePoint);
            // Repaints only when the hot link changes, not on each move within the same link;
            // leaving a link for bare text gives -1 and counts as a change.
            if (link != hotLink_) {
                hotLink_ = link;
                RepaintVisiblePart(*this);
            }
        }
        return false;
    case kUIEventMouseLeave:
        if (hotLink_ >= 0) {
            // A leave event whose point is still inside the hot link keeps the link hot: the row
            // registers for the next leave and consumes this one.
            if (PtInRect(&linkRects_[hotLink_], event.mousePoint)) {
                if (manager_ != nullptr) {
                    manager_->AddMouseLeaveListener(this);
                }
                return true;
            }
            hotLink_ = -1;
            RepaintVisiblePart(*this);
            if (manager_ != nullptr) {
                manager_->RemoveMouseLeaveListener(this);
            }
        }
        return false;
    default:
        return false;
    }
}

void CListTextElementUI::HandleEvent(UIEventRecord& event)
{
    if (!AcceptsMouse() && IsMouseEvent(event.type)) {
        if (list_ != nullptr) {
            list_->HandleItemEvent(event);
        } else {
            CListLabelElementUI::HandleEvent(event);
        }
        return;
    }
    // Links come before the row's own mouse handling, so a click on a link does not reach the base
    // class.
    if (HandleLinkEvent(event)) {
        return;
    }
    CListLabelElementUI::HandleEvent(event);
}

SIZE CListTextElementUI::MeasureSize(SIZE available)
{
    const UIListStyleRecord* style = Style();
    if (list_ == nullptr || style == nullptr) {
        return SIZE{0, 0};
    }
    // Only column 0 is measured, however many columns there are.
    const CUIString text = CellText(0, true);
    const int columnsWidth = style->ColumnsWidth();
    // MeasureText compares neither text nor column total. If the columns grow from 300 to 340,
    // this test is what makes the row measure again; a fixed width makes the total irrelevant.
    if (text != measuredText_ || (style->columnCount > 0 && MeasuredWidth() != columnsWidth && fixedCx_ <= 0)) {
        measuredText_ = text;
        MarkMeasureStale();
    }
    return MeasureText(available, text.GetData(), columnsWidth);
}

void CListTextElementUI::PaintItemStateText(HDC dc, const RECT& rect)
{
    (void)rect;
    const UIListStyleRecord* style = Style();
    if (list_ == nullptr || style == nullptr) {
        return;
    }
    const DWORD color = StateTextColor(*style);
    const RECT& p = style->textPadding;
    // The links are collected anew on each paint, cell by cell, starting from none.
    linkCount_ = 0;
    const auto drawCell = [&](RECT cell, const CUIString& text) {
        cell = RECT{cell.left + p.left, cell.top + p.top, cell.right - p.right, cell.bottom - p.bottom};
        if (text.IsEmptyText()) {
            return;
        }
        if (style->showHtml) {
            // Goes in as the room left and comes back as the number found. After three links in
            // the first cell, the second writes from slot 3 with room for five.
            int found = kMaxLinks - linkCount_;
            DrawStyledText(dc, cell, text.GetData(), color, *style, &linkRects_[linkCount_], &linkTexts_[linkCount_],
                           &found);
            linkCount_ += found;
        } else {
            DrawStyledText(dc, cell, text.GetData(), color, *style, nullptr, nullptr, nullptr);
        }
    };
    if (style->columnCount <= 0) {
        // Without columns the whole row is one cell, and only here may the row's own text stand in
        // for a source.
        drawCell(position_, CellText(0, true));
    } else {
        const DWORD lineColor = ApplyHslShift(style->vertLineColor);
        for (int i = 0; i < style->columnCount; ++i) {
            RECT cell = {style->columns[i].left, position_.top, style->columns[i].right, position_.bottom};
            if (style->vertLineSize > 0 && i < style->columnCount - 1) {
                // The line is centred on x, inside the cell's right edge: size 2 at right edge 100
                // gives x 99, and the cell then ends at 98 so its text stays clear. The last
                // column has no line.
                const int x = cell.right - style->vertLineSize / 2;
                CUIRender::StrokeLine(dc, RECT{x, position_.top, x, position_.bottom}, style->vertLineSize,
                                      lineColor, PS_SOLID);
                cell.right -= style->vertLineSize;
            }
            drawCell(cell, CellText(i, false));
        }
    }
    // Slots beyond the new count are emptied so that GetLinkRect and GetLinkText do not return
    // links from an earlier paint.
    for (int i = linkCount_; i < kMaxLinks; ++i) {
        linkRects_[i] = RECT{0, 0, 0, 0};
        linkTexts_[i].Clear();
    }
}

}  // namespace SkinUI
