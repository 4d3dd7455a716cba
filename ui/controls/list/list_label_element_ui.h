#pragma once

#include "ui/controls/list/list_element_ui.h"

namespace SkinUI {

// A row with one text in the owner's item style ("ListLabelElement"). Its
// size is measured once and kept until something it depends on changes.
class CListLabelElementUI : public CListElementUI {
public:
    CListLabelElementUI() = default;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void SetDisplayText(const wchar_t* text) override;
    void SetFixedCx(int cx) override;
    void SetFixedCy(int cy) override;
    void HandleEvent(UIEventRecord& event) override;
    SIZE MeasureSize(SIZE available) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;

    void SetOwner(CControlUI* owner) override;
    void PaintItemText(HDC dc, const RECT& rect, DWORD color) override;
    void PaintItemStateText(HDC dc, const RECT& rect) override;

    // True when the next MeasureSize measures the text again.
    bool IsMeasureStale() const { return stale_; }

protected:
    // The owner's style, or null.
    UIListStyleRecord* Style() const { return owner_ != nullptr ? owner_->GetListStyle() : nullptr; }
    // The text colour of the current state.
    DWORD StateTextColor(const UIListStyleRecord& style) const;
    // Draws `text` in the style's font and text style; with HTML, collects up
    // to `linkCapacity` links into the arrays.
    void DrawStyledText(HDC dc, RECT rect, const wchar_t* text, DWORD color, const UIListStyleRecord& style,
                        RECT* linkRects, CUIString* linkTexts, int* linkCount);
    // The size for `text`, with `columnsWidth` standing in for a zero width.
    SIZE MeasureText(SIZE available, const wchar_t* text, int columnsWidth);
    void MarkMeasureStale() { stale_ = true; }
    int MeasuredWidth() const { return measured_.cx; }
    // The extent DT_CALCRECT gives the text in the style (left, top kept);
    // empty without text or device context.
    RECT CalcTextRect(RECT rect, const wchar_t* text, const UIListStyleRecord& style);

private:
    SIZE measured_ = {0, 0};
    bool stale_ = true;
    SIZE measuredFor_ = {0, 0};
    int cachedItemHeight_ = 0;
    int cachedFontId_ = -1;
    UINT cachedTextStyle_ = 0;
    RECT cachedTextPadding_ = {0, 0, 0, 0};
};

}  // namespace SkinUI
