#pragma once

#include <windows.h>

#include "ui/core/control/control_ui.h"

namespace SkinUI {

// The DrawText flags of every label-based control's text. Neither centre nor
// right means left; neither vcenter nor bottom means top.
enum LabelTextStyle : UINT {
    kLabelAlignCenter = DT_CENTER,
    kLabelAlignRight = DT_RIGHT,
    kLabelAlignVCenter = DT_VCENTER,
    kLabelAlignBottom = DT_BOTTOM,
    kLabelWordBreak = DT_WORDBREAK,
    kLabelSingleLine = DT_SINGLELINE,
    kLabelCalcRect = DT_CALCRECT,
    kLabelEndEllipsis = DT_END_ELLIPSIS,
};

class LabelTextEffectPainter;

// The text control: a text colour pair, a font, DrawText style, text padding,
// optional markup, a size measured from its text within width bounds, and a
// GDI+ painter that can draw the text with a glow, an outline, a shadow and a
// two-colour gradient. Base of every control that shows a text of its own.
class CLabelUI : public CControlUI {
public:
    CLabelUI();
    ~CLabelUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void SetDisplayText(const wchar_t* text) override;
    void SetFixedCx(int cx) override;
    void SetFixedCy(int cy) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE MeasureSize(SIZE available) override;
    void PaintTextContent(HDC dc) override;

    void SetEnabledTextColor(DWORD color);
    DWORD GetEnabledTextColor() const { return textColor_; }
    void SetDisabledTextColor(DWORD color);
    DWORD GetDisabledTextColor() const { return disabledTextColor_; }
    void SetFontIndex(int index);
    int GetFontIndex() const { return fontIndex_; }
    void SetTextMargins(int left, int top, int right, int bottom);
    RECT GetTextMargins() const { return textPadding_; }
    void SetMarkupEnabled(bool enabled);
    bool IsMarkupEnabled() const { return markup_; }
    void SetMultiLine(bool multiLine);
    UINT GetTextStyle() const { return textStyle_; }
    void SetAutoMinCx(int cx);
    int GetAutoMinCx() const { return autoMinCx_; }
    void SetAutoMaxCx(int cx);
    int GetAutoMaxCx() const { return autoMaxCx_; }

    void SetEffectEnabled(bool enabled);
    bool IsEffectEnabled() const { return effectEnabled_; }
    void SetGlowEnabled(bool enabled);
    bool IsGlowEnabled() const { return glowEnabled_; }
    void SetStrokeEnabled(bool enabled);
    bool IsStrokeEnabled() const { return strokeEnabled_; }
    void SetShadowEnabled(bool enabled);
    bool IsShadowEnabled() const { return shadowEnabled_; }
    void SetGlowBlur(float blur);
    float GetGlowBlur() const { return glowBlur_; }
    void SetGradientAngle(int angle);
    int GetGradientAngle() const { return gradientAngle_; }
    void SetGradientLength(int length);
    int GetGradientLength() const { return gradientLength_; }
    void SetGradientEndColor(DWORD color);
    DWORD GetGradientEndColor() const { return gradientEndColor_; }
    void SetShadowColorA(DWORD color);
    DWORD GetShadowColorA() const { return shadowColorA_; }
    void SetShadowColorB(DWORD color);
    DWORD GetShadowColorB() const { return shadowColorB_; }
    void SetStrokeColor(DWORD color);
    DWORD GetStrokeColor() const { return strokeColor_; }
    // Angles outside -180..180 are ignored.
    void SetShadowOffset(int distance, int angle);
    float GetShadowOffsetX() const { return shadowOffsetX_; }
    float GetShadowOffsetY() const { return shadowOffsetY_; }

protected:
    template <typename Value>
    void StoreAndRepaint(Value& field, Value value)
    {
        field = value;
        RequestRepaint();
    }
    // Zero text colours take the window's defaults, in the fields.
    void ResolveDefaultTextColors();
    // The position inset by the text padding.
    RECT TextRect() const;
    // The plain or markup drawer over `rect` in `color` with the label's font
    // and style.
    void DrawTextContent(HDC dc, RECT& rect, DWORD color, UINT style);
    // Starts the label's GDI+ session on its first effect paint.
    void StartGdiplusOnce();

    friend class LabelTextEffectPainter;

    const CUIString* glowText_ = nullptr;  // a view of text_ while effects are on
    DWORD textColor_ = 0;
    DWORD disabledTextColor_ = 0;
    int fontIndex_ = -1;
    UINT textStyle_ = DT_VCENTER | DT_SINGLELINE;
    RECT textPadding_ = {0, 0, 0, 0};
    bool markup_ = false;
    SIZE measuredFor_ = {0, 0};
    SIZE measured_ = {0, 0};
    int autoMinCx_ = 0;
    int autoMaxCx_ = 0;
    bool sizeDirty_ = true;
    float glowBlur_ = 3.0f;
    int gradientLength_ = 0;
    int gradientAngle_ = 0;
    bool effectEnabled_ = false;
    bool glowEnabled_ = false;
    bool strokeEnabled_ = false;
    bool shadowEnabled_ = false;
    DWORD gradientEndColor_ = 0xFFFFFFFF;
    DWORD shadowColorA_ = 0xFF000000;
    DWORD shadowColorB_ = 0xFFFFFFFF;
    DWORD strokeColor_ = 0;
    float shadowOffsetX_ = 0.0f;
    float shadowOffsetY_ = 0.0f;
    ULONG_PTR gdiplusToken_ = 0;
    bool gdiplusStartTried_ = false;
};

}  // namespace SkinUI
