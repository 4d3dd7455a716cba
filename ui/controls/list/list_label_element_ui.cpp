/*
 * Draws a one-text row in its owner's list style and works out the row's size. MeasureText caches
 * its last result; the setters here mark it stale, and MeasureText itself compares the style
 * fields and available size it was computed for. Painting reads the style afresh, picks a colour
 * from the row's state and hands the text to the markup or plain renderer. Without an owner or a
 * style, no text is drawn and the size is zero.
 */
#include "ui/controls/list/list_label_element_ui.h"

#include <cwchar>

#include "ui/controls/common/text_style_attributes.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

namespace {

// Stands for "no limit" in the direction being measured, so the text alone decides that extent.
constexpr int kUnboundedRowExtent = 9999;

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

}  // namespace

const wchar_t* CListLabelElementUI::GetTypeName() const { return L"ListLabelElement"; }

// The result travels as a void pointer, so the caller must cast it back to exactly the class it
// asked for by name.
void* CListLabelElementUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"ListLabelElement") == 0) {
        return this;
    }
    return CListElementUI::LookupInterface(name);
}

void CListLabelElementUI::SetDisplayText(const wchar_t* text)
{
    // MeasureText does not compare the text with the one it measured last, so a new text has to
    // raise the flag here.
    MarkMeasureStale();
    CListElementUI::SetDisplayText(text);
}

void CListLabelElementUI::SetFixedCx(int cx)
{
    // A fixed width replaces the measured one, and the cache checks in MeasureText do not look at
    // it.
    MarkMeasureStale();
    CListElementUI::SetFixedCx(cx);
}

void CListLabelElementUI::SetFixedCy(int cy)
{
    MarkMeasureStale();
    CListElementUI::SetFixedCy(cy);
}

void CListLabelElementUI::SetOwner(CControlUI* owner)
{
    MarkMeasureStale();
    CListElementUI::SetOwner(owner);
}

void CListLabelElementUI::HandleEvent(UIEventRecord& event)
{
    // A row that takes no mouse input lets its owner handle the event; the base handler is used
    // only while there is no owner.
    if (!AcceptsMouse() && IsMouseEvent(event.type)) {
        if (owner_ != nullptr) {
            owner_->HandleItemEvent(event);
        } else {
            CListElementUI::HandleEvent(event);
        }
        return;
    }
    if (HandleRowMouse(*this, event)) {
        return;
    }
    CListElementUI::HandleEvent(event);
}

DWORD CListLabelElementUI::StateTextColor(const UIListStyleRecord& style) const
{
    // Later tests override earlier ones: a selected row under the mouse gets the hot colour, and a
    // disabled row gets the disabled colour whatever else holds.
    DWORD color = style.textColor;
    if (selected_) {
        color = style.selectedTextColor;
    }
    if ((itemState_ & kListItemHot) != 0) {
        color = style.hotTextColor;
    }
    if (!IsUsable()) {
        color = style.disabledTextColor;
    }
    return color;
}

void CListLabelElementUI::DrawStyledText(HDC dc, RECT rect, const wchar_t* text, DWORD color,
                                         const UIListStyleRecord& style, RECT* linkRects, CUIString* linkTexts,
                                         int* linkCount)
{
    if (style.showHtml) {
        // Callers that want no links pass null arrays, and this zero tells the renderer there is
        // no room for any.
        int none = 0;
        CUIRender::RenderMarkupText(dc, manager_, rect, text, color, linkRects, linkTexts,
                                    linkCount != nullptr ? linkCount : &none, style.fontId, style.textStyle, noScale_);
    } else {
        CUIRender::RenderPlainText(dc, manager_, rect, text, color, style.fontId, style.textStyle);
    }
}

void CListLabelElementUI::PaintItemText(HDC dc, const RECT& rect, DWORD color)
{
    const UIListStyleRecord* style = Style();
    if (text_.IsEmptyText() || style == nullptr) {
        return;
    }
    const RECT& p = style->textPadding;
    const RECT inner = {rect.left + p.left, rect.top + p.top, rect.right - p.right, rect.bottom - p.bottom};
    DrawStyledText(dc, inner, text_.GetData(), color, *style, nullptr, nullptr, nullptr);
}

void CListLabelElementUI::PaintItemStateText(HDC dc, const RECT& rect)
{
    const UIListStyleRecord* style = Style();
    if (style == nullptr) {
        return;
    }
    PaintItemText(dc, rect, StateTextColor(*style));
}

// Background first, since the text has to lie on top of it. Both cover the whole of position_,
// whatever part is dirty.
bool CListLabelElementUI::PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    (void)dirty;
    (void)stopControl;
    PaintItemBackground(dc, position_);
    PaintItemStateText(dc, position_);
    return true;
}

RECT CListLabelElementUI::CalcTextRect(RECT rect, const wchar_t* text, const UIListStyleRecord& style)
{
    HDC dc = manager_ != nullptr ? manager_->DeviceContext() : nullptr;
    if (dc == nullptr || text == nullptr || *text == L'\0') {
        // Nothing to measure: an empty extent at the rectangle's corner.
        return RECT{rect.left, rect.top, rect.left, rect.top};
    }
    // Centre and right alignment are dropped so the extent is measured from the left edge;
    // DT_CALCRECT makes the renderer compute the rectangle and draw nothing.
    const UINT calcStyle = (style.textStyle & ~static_cast<UINT>(DT_CENTER | DT_RIGHT)) | DT_CALCRECT;
    if (style.showHtml) {
        int none = 0;
        CUIRender::RenderMarkupText(dc, manager_, rect, text, 0, nullptr, nullptr, &none, style.fontId, calcStyle,
                                    noScale_);
    } else {
        CUIRender::RenderPlainText(dc, manager_, rect, text, 0, style.fontId, calcStyle);
    }
    return rect;
}

SIZE CListLabelElementUI::MeasureSize(SIZE available) { return MeasureText(available, text_.GetData(), 0); }

SIZE CListLabelElementUI::MeasureText(SIZE available, const wchar_t* text, int columnsWidth)
{
    const UIListStyleRecord* style = Style();
    if (style == nullptr) {
        return SIZE{0, 0};
    }
    // The row's own fixed width wins over the column total. When a height is known as well, the
    // text need not be measured: columns of 300 and an item height of 24 give 300 by 24 at once,
    // bypassing the cache.
    const int fixedWidth = fixedCx_ > 0 ? fixedCx_ : columnsWidth;
    if (fixedWidth > 0) {
        const int height = fixedCy_ > 0 ? fixedCy_ : style->itemHeight;
        if (height != 0) {
            return SIZE{fixedWidth, height};
        }
    }
    // Only wrapped text depends on the space offered, so a single-line row keeps its cached size
    // when the available size changes.
    const bool singleLine = (style->textStyle & DT_SINGLELINE) != 0;
    if (!singleLine && (available.cx != measuredFor_.cx || available.cy != measuredFor_.cy)) {
        stale_ = true;
    }
    // The owner can change its style without telling the row, so the values used for the last
    // measurement are compared on each call.
    if (style->itemHeight != cachedItemHeight_ || style->fontId != cachedFontId_ ||
        style->textStyle != cachedTextStyle_ || !SameRect(style->textPadding, cachedTextPadding_)) {
        stale_ = true;
    }
    if (!stale_) {
        return measured_;
    }
    // The flag is cleared and the inputs recorded together, so that the next call compares against
    // what this result was computed from.
    stale_ = false;
    measuredFor_ = available;
    cachedItemHeight_ = style->itemHeight;
    cachedFontId_ = style->fontId;
    cachedTextStyle_ = style->textStyle;
    cachedTextPadding_ = style->textPadding;

    const RECT& p = style->textPadding;
    int width = fixedWidth;
    int height = fixedCy_ != 0 ? fixedCy_ : style->itemHeight;
    if (singleLine) {
        if (height == 0) {
            const UIFontRecord* font = manager_ != nullptr ? manager_->FontRecordById(style->fontId) : nullptr;
            // A font of height 16 with 2 above and 2 below gives 20 plus kTextRowExtraHeight;
            // without a font record, only the padding and the extra remain.
            height = (font != nullptr ? font->metrics.tmHeight : 0) + kTextRowExtraHeight + p.top + p.bottom;
        }
        if (width == 0) {
            const RECT extent = CalcTextRect(RECT{0, 0, kUnboundedRowExtent, height}, text, *style);
            // The text was measured without padding, so it is added here: 80 of text with 5 on
            // each side makes 90.
            width = (extent.right - extent.left) + p.left + p.right;
        }
    } else {
        if (width == 0) {
            width = available.cx;
        }
        // The padding is taken off before wrapping: a width of 200 with 5 on each side wraps the
        // text at 190. The bottom is left open so the height can grow with the lines.
        const RECT extent = CalcTextRect(RECT{p.left, 0, width - p.right, kUnboundedRowExtent}, text, *style);
        height = (extent.bottom - extent.top) + p.top + p.bottom;
    }
    measured_ = SIZE{width, height};
    return measured_;
}

}  // namespace SkinUI
