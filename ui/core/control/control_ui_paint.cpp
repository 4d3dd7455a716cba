/*
 * Paints one control in layers, from the fill at the bottom to the outline on top. PaintWithin
 * sets paintRect_, the visible part of position_, and the layer methods depend on it, so it must
 * run first. The cover is painted after the layers and therefore lies over them. The state and
 * text layers are empty here, for derived controls to fill in.
 */
#include "ui/core/control/control_ui.h"

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_clip.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

constexpr DWORD kOpaque = 0xFF000000;
constexpr int kSingleGradientSteps = 16;
constexpr int kSplitGradientSteps = 8;

}  // namespace

bool CControlUI::PaintWithin(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    // False ends the painting walk at the stop control; true means the caller may go on, even when
    // nothing was drawn.
    if (stopControl == this) {
        return false;
    }
    if (!IntersectRect(&paintRect_, &dirty, &position_)) {
        return true;
    }
    // A delegate answering false suppresses both the layers and the cover, but not the rest of the
    // walk.
    if (OnPaint.HasAny() && !OnPaint.InvokeAll(this)) {
        return true;
    }
    if (!PaintLayers(dc, dirty, stopControl)) {
        return false;
    }
    if (cover_ != nullptr) {
        return cover_->PaintWithin(dc, dirty, nullptr);
    }
    return true;
}

bool CControlUI::PaintLayers(HDC dc, const RECT&, CControlUI*)
{
    // Declared outside the condition so that the clip object lives until the last layer is drawn.
    CUIClip roundClip;
    if (borderRound_.cx > 0 || borderRound_.cy > 0) {
        CUIClip::ClipToRoundRect(dc, paintRect_, position_, borderRound_.cx, borderRound_.cy, roundClip);
    }
    PaintFillColor(dc);
    PaintStateFill(dc);
    PaintBackImage(dc);
    PaintStateImage(dc);
    PaintTextContent(dc);
    PaintOutline(dc);
    return true;
}

void CControlUI::PaintFillColor(HDC dc)
{
    if (backColor_ == 0) {
        return;
    }
    if (backColor2_ == 0) {
        // Only a colour with full alpha is limited to paintRect_. One with less, such as
        // 0x80FF0000, compares below kOpaque and is filled over the whole of position_.
        if (backColor_ >= kOpaque) {
            CUIRender::FillColor(dc, paintRect_, ApplyHslShift(backColor_));
        } else {
            CUIRender::FillColor(dc, position_, ApplyHslShift(backColor_));
        }
        return;
    }
    if (backColor3_ == 0) {
        // Gradients get the full rectangle, so the colour at a given point does not depend on
        // which part is being repainted.
        CUIRender::FillGradient(dc, position_, ApplyHslShift(backColor_), ApplyHslShift(backColor2_), true,
                                kSingleGradientSteps);
        return;
    }
    // Three colours become two gradients meeting at the middle. With top 10 and bottom 31 the
    // halves are 10 to 20 and 20 to 31; they share the edge and the second colour, so no gap
    // shows.
    const LONG middle = (position_.top + position_.bottom) / 2;
    RECT upper = position_;
    upper.bottom = middle;
    RECT lower = position_;
    lower.top = middle;
    CUIRender::FillGradient(dc, upper, ApplyHslShift(backColor_), ApplyHslShift(backColor2_), true,
                            kSplitGradientSteps);
    CUIRender::FillGradient(dc, lower, ApplyHslShift(backColor2_), ApplyHslShift(backColor3_), true,
                            kSplitGradientSteps);
}

void CControlUI::PaintStateImage(HDC) {}
void CControlUI::PaintStateFill(HDC) {}
void CControlUI::PaintTextContent(HDC) {}

void CControlUI::PostPaintPass(HDC)
{
    if (OnPostPaint.HasAny()) {
        // The delegates' answer is not used: the control is already painted, so false only ends
        // the delegate walk.
        OnPostPaint.InvokeAll(this);
    }
}

DWORD CControlUI::ApplyHslShift(DWORD color) const
{
    // Controls that have not opted in keep their colours; the shift itself is shared by all
    // controls through CUIManager.
    if (!colorHsl_) {
        return color;
    }
    short hue = 0;
    short saturation = 0;
    short lightness = 0;
    CUIManager::GetHslShift(&hue, &saturation, &lightness);
    return CUIRender::ShiftColorHsl(color, hue, saturation, lightness);
}

void CControlUI::PaintOutline(HDC dc)
{
    // The left width switches the whole outline: at zero or below, no side is drawn.
    if (borderSizes_.left <= 0 || (borderColor_ == 0 && focusBorderColor_ == 0)) {
        return;
    }
    const DWORD color = (focused_ && focusBorderColor_ != 0) ? focusBorderColor_ : borderColor_;
    StrokeOutline(dc, ApplyHslShift(color));
}

void CControlUI::PaintOutlineWithColor(HDC dc, DWORD color)
{
    // A focus border colour takes precedence while the control has focus, so the caller's colour
    // is dropped then.
    if (color == 0 || borderSizes_.left <= 0 || (focused_ && focusBorderColor_ != 0)) {
        return;
    }
    StrokeOutline(dc, ApplyHslShift(color));
}

void CControlUI::StrokeOutline(HDC dc, DWORD color)
{
    const RECT& p = position_;
    const RECT& s = borderSizes_;
    // Rounded corners use the left width all the way round; differing side widths count only for
    // square corners.
    if (borderRound_.cx > 0 || borderRound_.cy > 0) {
        CUIRender::StrokeRoundRect(dc, p, s.left, borderRound_.cx, borderRound_.cy, color, borderStyle_);
        return;
    }
    if (s.left == s.top && s.left == s.right && s.left == s.bottom) {
        CUIRender::StrokeRect(dc, p, s.left, color, borderStyle_);
        return;
    }
    // Each line is moved inwards by half its width: at left 10 and width 4 it runs along x = 12,
    // so a centred stroke covers 10 to 14.
    const LONG leftX = p.left + s.left / 2;
    CUIRender::StrokeLine(dc, RECT{leftX, p.top, leftX, p.bottom}, s.left, color, borderStyle_);
    if (s.top > 0) {
        const LONG y = p.top + s.top / 2;
        // The top and bottom lines stop short of the side widths, because the vertical lines
        // already fill the corners; overlap would show with translucent colours.
        CUIRender::StrokeLine(dc, RECT{p.left + s.left, y, p.right - s.right, y}, s.top, color, borderStyle_);
    }
    if (s.right > 0) {
        const LONG x = p.right - s.right / 2;
        CUIRender::StrokeLine(dc, RECT{x, p.top, x, p.bottom}, s.right, color, borderStyle_);
    }
    if (s.bottom > 0) {
        const LONG y = p.bottom - s.bottom / 2;
        CUIRender::StrokeLine(dc, RECT{p.left + s.left, y, p.right - s.right, y}, s.bottom, color, borderStyle_);
    }
}

}  // namespace SkinUI
