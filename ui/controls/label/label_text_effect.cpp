/*
 * Draws a label's text with GDI+ in layers, back to front: an optional blurred glow, a stroke, a
 * shadow and then the text itself. The font, string format, layout rectangle and gradient points
 * are worked out once and shared, which keeps the layers lined up. The label's settings are only
 * read, and language keys are resolved in local copies.
 */
#include "ui/controls/label/label_text_effect.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <memory>

#include "ui/controls/label/label_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

constexpr DWORD kNoColor = 0xFFFFFFFF;  // "same as the other end"

Gdiplus::Color ToGdiplus(DWORD argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

std::unique_ptr<Gdiplus::Font> MakeFont(HDC dc, CUIManager* manager, int fontIndex)
{
    HFONT font = manager != nullptr ? manager->FontById(fontIndex) : nullptr;
    LOGFONTA description = {};
    // GetObjectA returns 0 when it cannot describe the font; then, as with no font at all, the one
    // selected in the DC is used.
    if (font != nullptr && ::GetObjectA(font, sizeof(description), &description) != 0) {
        return std::make_unique<Gdiplus::Font>(dc, &description);
    }
    return std::make_unique<Gdiplus::Font>(dc);
}

// DT_TOP is zero and cannot be tested for, so top is what remains when neither bit is set. If both
// are set, DT_VCENTER wins.
Gdiplus::StringAlignment VerticalAlignment(UINT style)
{
    if ((style & DT_VCENTER) != 0) {
        return Gdiplus::StringAlignmentCenter;
    }
    return (style & DT_BOTTOM) != 0 ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear;
}

// DT_LEFT is zero as well, so left is the fallback here.
Gdiplus::StringAlignment HorizontalAlignment(UINT style)
{
    if ((style & DT_CENTER) != 0) {
        return Gdiplus::StringAlignmentCenter;
    }
    return (style & DT_RIGHT) != 0 ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear;
}

}  // namespace

void LabelTextEffectPainter::Paint(HDC dc, const RECT& textRect)
{
    CLabelUI& l = label_;
    // A language key is drawn as its text, as the plain drawer does.
    CUIString text = l.text_;
    CUIManager::ResolveLanguageText(text);
    // A null glowText_ means the glow repeats the label's text; a string that is set replaces it,
    // even an empty one.
    CUIString glowText = l.glowText_ != nullptr ? *l.glowText_ : text;
    CUIManager::ResolveLanguageText(glowText);

    const std::unique_ptr<Gdiplus::Font> font = MakeFont(dc, l.manager_, l.fontIndex_);
    Gdiplus::Graphics graphics(dc);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    format.SetLineAlignment(VerticalAlignment(l.textStyle_));
    format.SetAlignment(HorizontalAlignment(l.textStyle_));

    const float width = static_cast<float>(textRect.right - textRect.left);
    const float height = static_cast<float>(textRect.bottom - textRect.top);
    const Gdiplus::RectF layout(static_cast<float>(textRect.left), static_cast<float>(textRect.top), width, height);
    const Gdiplus::RectF shadowLayout(layout.X + l.shadowOffsetX_, layout.Y + l.shadowOffsetY_, width, height);

    const float gradientLength =
        l.gradientLength_ != 0 ? static_cast<float>(l.gradientLength_) : height;
    // gradientAngle_ serves as a horizontal distance, not as degrees. With 0 and a length of 20
    // the colours run straight down from (0,0) to (0,20); with 20 and 20 the line is slanted at 45
    // degrees.
    const Gdiplus::PointF gradientStart(static_cast<float>(l.gradientAngle_), 0.0f);
    const Gdiplus::PointF gradientEnd(0.0f, gradientLength);
    const DWORD shadowEnd = l.shadowColorB_ == kNoColor ? l.shadowColorA_ : l.shadowColorB_;
    Gdiplus::LinearGradientBrush shadowBrush(gradientStart, gradientEnd, ToGdiplus(l.shadowColorA_),
                                             ToGdiplus(shadowEnd));
    // The gradient points are not moved by textRect, so tiling is what colours text further down:
    // with angle 0 and length 20, y 50 gets the colour of y 10.
    shadowBrush.SetWrapMode(Gdiplus::WrapModeTile);
    // Without an end colour both ends are textColor_, so the same brush gives plain, even text.
    const DWORD textEnd = l.gradientEndColor_ == kNoColor ? l.textColor_ : l.gradientEndColor_;
    Gdiplus::LinearGradientBrush textBrush(gradientStart, gradientEnd, ToGdiplus(l.textColor_), ToGdiplus(textEnd));
    textBrush.SetWrapMode(Gdiplus::WrapModeTile);

    const int glowWidth = static_cast<int>(width);
    const int glowHeight = static_cast<int>(height);
    // GDI+ makes no bitmap of an empty area: a label without room has no glow.
    if (l.glowEnabled_ && glowWidth > 0 && glowHeight > 0) {
        // The blur factor sets how far the glow is shrunk: 100 by 30 with a factor of 4 gives 25
        // by 7. The floor of 1 is needed because a bitmap cannot have a zero side.
        const int smallWidth = std::max(1, static_cast<int>(width / l.glowBlur_));
        const int smallHeight = std::max(1, static_cast<int>(height / l.glowBlur_));
        Gdiplus::Bitmap full(glowWidth, glowHeight, PixelFormat32bppARGB);
        Gdiplus::Bitmap small(smallWidth, smallHeight, PixelFormat32bppARGB);
        {
            // Both Graphics objects live only in this block, so they are finished with the bitmaps
            // before the result is drawn to the DC.
            Gdiplus::Graphics fullGraphics(&full);
            fullGraphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            fullGraphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
            fullGraphics.SetCompositingQuality(Gdiplus::CompositingQualityAssumeLinear);
            Gdiplus::Graphics smallGraphics(&small);
            smallGraphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            smallGraphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);

            // Drawn at the bitmap's own origin; the label's position is added only when the bitmap
            // goes to the DC.
            fullGraphics.DrawString(glowText.GetData(), glowText.Length(), font.get(),
                                    Gdiplus::RectF(0.0f, 0.0f, width, height), &format, &textBrush);
            // Shrinking the text and then stretching it back to full size is what blurs it.
            smallGraphics.DrawImage(&full, 0, 0, smallWidth, smallHeight);
            // The sharp text is wiped first, or it would show through the blurred copy drawn next.
            fullGraphics.Clear(Gdiplus::Color(0, 0, 0, 0));
            // The glow is moved by the shadow's offset, and whatever passes the bitmap's edge is
            // cut off.
            fullGraphics.DrawImage(&small, static_cast<int>(l.shadowOffsetX_), static_cast<int>(l.shadowOffsetY_),
                                   glowWidth, glowHeight);
        }
        graphics.DrawImage(&full, static_cast<int>(layout.X), static_cast<int>(layout.Y), glowWidth, glowHeight);
    }

    if (l.strokeEnabled_ && l.strokeColor_ != 0) {
        const UIFontRecord* record = l.manager_ != nullptr ? l.manager_->FontRecordById(l.fontIndex_) : nullptr;
        const float textHeight = record != nullptr ? static_cast<float>(record->metrics.tmHeight) : height;
        // Both ends have the same colour, so the gradient's length does not affect how the stroke
        // looks.
        Gdiplus::LinearGradientBrush strokeBrush(gradientStart, Gdiplus::PointF(0.0f, textHeight + 2.0f),
                                                 ToGdiplus(l.strokeColor_), ToGdiplus(l.strokeColor_));
        static constexpr float kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        // Four copies, each one unit to the left, right, top or bottom, leave a thin edge around
        // the text drawn last.
        for (const auto& offset : kOffsets) {
            const Gdiplus::RectF moved(layout.X + offset[0], layout.Y + offset[1], width, height);
            graphics.DrawString(text.GetData(), text.Length(), font.get(), moved, &format, &strokeBrush);
        }
    }
    // The shadow is skipped only when both of its colours are zero. It is drawn after the stroke
    // and so can cover part of it.
    if (l.shadowEnabled_ && (l.shadowColorA_ != 0 || l.shadowColorB_ != 0)) {
        graphics.DrawString(text.GetData(), text.Length(), font.get(), shadowLayout, &format, &shadowBrush);
    }
    // The text comes last so that it lies on top of the shifted copies.
    graphics.DrawString(text.GetData(), text.Length(), font.get(), layout, &format, &textBrush);
}

}  // namespace SkinUI
