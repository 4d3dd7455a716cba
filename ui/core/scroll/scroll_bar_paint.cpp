/*
 * Draws the scroll bar in layers from the rectangles that SetBounds computed. PaintLayers calls
 * the part painters back to front, and these pick an image by state through PaintPartImage. Each
 * part painter first refreshes the disabled bit in its stored state, so it also works when called
 * on its own. Track, thumb and grip share the thumb's state.
 */
#include <algorithm>

#include "ui/core/render/ui_render.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// Touches only the disabled bit; hot, pushed and dragging bits are kept.
void SetDisabledBit(UINT& state, bool usable)
{
    if (usable) {
        state &= ~static_cast<UINT>(kScrollPartDisabled);
    } else {
        state |= kScrollPartDisabled;
    }
}

}  // namespace

bool CScrollBarUI::PaintLayers(HDC dc, const RECT&, CControlUI*)
{
    PaintFillColor(dc);
    PaintBackImage(dc);
    PaintTrack(dc);
    PaintFirstButton(dc);
    PaintSecondButton(dc);
    PaintThumb(dc);
    PaintGrip(dc);
    PaintOutline(dc);
    return true;
}

bool CScrollBarUI::PaintPartImage(HDC dc, PartImages& images, UINT state, const RECT& part)
{
    // Disabled wins over pushed, and pushed over hot: state 0x18, hot and pushed together, picks
    // the pushed image.
    UIImageDrawRecord* chosen = &images.normal;
    if ((state & kScrollPartDisabled) != 0) {
        chosen = &images.disabled;
    } else if ((state & kScrollPartPushed) != 0) {
        chosen = &images.pushed;
    } else if ((state & kScrollPartHot) != 0) {
        chosen = &images.hot;
    }
    // Image destinations are relative to the bar: a part at 190..200 in a bar whose left is 100
    // becomes 90..100.
    const RECT relative = {part.left - position_.left, part.top - position_.top, part.right - position_.left,
                           part.bottom - position_.top};
    const auto draw = [&](UIImageDrawRecord& record) {
        // Resolving parses the string, which sets the destination; the part's
        // place is written over it before drawing.
        if (!PaintImageRecord(nullptr, record)) {
            return false;
        }
        record.destination = relative;
        return PaintImageRecord(dc, record);
    };
    if (draw(*chosen)) {
        return true;
    }
    // Falls back to the normal image when the state's own image could not be drawn, without trying
    // the normal one twice.
    return chosen != &images.normal && draw(images.normal);
}

void CScrollBarUI::PaintTrack(HDC dc)
{
    SetDisabledBit(thumbState_, IsUsable());
    if (backColor_ != 0) {
        return;
    }
    PaintPartImage(dc, trackImages_, thumbState_, position_);
}

void CScrollBarUI::PaintButton(HDC dc, bool shown, DWORD color, UINT& state, const RECT& rect, PartImages& images)
{
    SetDisabledBit(state, IsUsable());
    if (!shown) {
        return;
    }
    // The colour is only a ground here, with the image drawn over it; in PaintThumb a colour
    // replaces the image.
    if (color != 0) {
        CUIRender::FillColor(dc, rect, ApplyHslShift(color));
    }
    PaintPartImage(dc, images, state, rect);
}

void CScrollBarUI::PaintFirstButton(HDC dc)
{
    PaintButton(dc, firstButtonShown_, firstButtonColor_, firstButtonState_, firstButtonRect_, firstButtonImages_);
}

void CScrollBarUI::PaintSecondButton(HDC dc)
{
    PaintButton(dc, secondButtonShown_, secondButtonColor_, secondButtonState_, secondButtonRect_,
                secondButtonImages_);
}

void CScrollBarUI::PaintThumb(HDC dc)
{
    SetDisabledBit(thumbState_, IsUsable());
    if (IsRectEmpty(&thumbRect_)) {
        return;
    }
    if (thumbColor_ != 0) {
        CUIRender::FillColor(dc, thumbRect_, ApplyHslShift(thumbColor_));
        return;
    }
    PaintPartImage(dc, thumbImages_, thumbState_, thumbRect_);
}

void CScrollBarUI::PaintGrip(HDC dc)
{
    SetDisabledBit(thumbState_, IsUsable());
    if (IsRectEmpty(&thumbRect_)) {
        return;
    }
    // The grip is a square centred on the thumb: for thumb 40..160 and thickness 10 it spans
    // 95..105. LayOutAxis makes the thumb at least that long, so the grip fits inside.
    const int side = Thickness();
    RECT grip = thumbRect_;
    if (horizontal_) {
        grip.left = (thumbRect_.left + thumbRect_.right - side) / 2;
        grip.right = grip.left + side;
    } else {
        grip.top = (thumbRect_.top + thumbRect_.bottom - side) / 2;
        grip.bottom = grip.top + side;
    }
    PaintPartImage(dc, gripImages_, thumbState_, grip);
}

}  // namespace SkinUI
