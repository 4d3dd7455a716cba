/*
 * Computes where a scroll bar's buttons and thumb lie. SetBounds lets the base class take the new
 * bounds, has LayOutAxis split the length by the current range and value, and turns the offsets
 * into the rectangles that painting reads. It has to run again after a change of value, range or
 * shown buttons, while a mere move only shifts the rectangles in OffsetBounds.
 */
#include <algorithm>
#include <cstdint>

#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// The bar's geometry along its length, as offsets from its start: the same
// arithmetic serves both orientations.
struct AxisParts {
    int firstStart = 0;
    int firstEnd = 0;
    int secondStart = 0;
    int secondEnd = 0;
    int thumbStart = 0;
    int thumbEnd = 0;
    bool thumbShown = false;
    int buttonAcross = 0;  // the buttons' size across the bar
};

AxisParts LayOutAxis(int length, int thickness, bool firstShown, bool secondShown, int range, int value)
{
    AxisParts parts;
    const int available = length - thickness * ((firstShown ? 1 : 0) + (secondShown ? 1 : 0));
    // No room for a thumb that can move: the buttons share the length and the thumb stays hidden.
    // With thickness 10, two buttons and length 12, each button gets 6.
    if (thickness >= available) {
        const int button = std::min(thickness, length / 2);
        parts.firstEnd = firstShown ? button : 0;
        parts.secondStart = secondShown ? length - button : length;
        parts.secondEnd = length;
        parts.buttonAcross = thickness;
        return parts;
    }
    parts.firstEnd = firstShown ? thickness : 0;
    parts.secondStart = secondShown ? length - thickness : length;
    parts.secondEnd = length;
    parts.buttonAcross = thickness;
    parts.thumbShown = true;
    // Nothing to scroll: the thumb fills the space between the buttons, and the division by range
    // below is avoided.
    if (range < 1) {
        parts.thumbStart = parts.firstEnd;
        parts.thumbEnd = parts.secondStart;
        return parts;
    }
    // 64-bit products: a range near the int limit must not overflow.
    const int64_t share = static_cast<int64_t>(length) * available / (static_cast<int64_t>(length) + range);
    // The thumb is never shorter than the bar is thick. Length 200, thickness 10, two buttons and
    // range 100 give available 180 and thumb 200 * 180 / 300 = 120; value 50 then travels 60 * 50
    // / 100 = 30, so the thumb spans 40..160.
    const int thumb = std::max(static_cast<int>(share), thickness);
    const int64_t travel = static_cast<int64_t>(available - thumb) * value / range;
    parts.thumbStart = static_cast<int>(travel) + parts.firstEnd;
    parts.thumbEnd = parts.thumbStart + thumb;
    // Takes effect only for a value above range; within 0..range the travel ends exactly at
    // secondStart.
    if (parts.thumbEnd > parts.secondStart) {
        parts.thumbStart = parts.secondStart - thumb;
        parts.thumbEnd = parts.secondStart;
    }
    return parts;
}

}  // namespace

int CScrollBarUI::Thickness() const { return horizontal_ ? fixedCy_ : fixedCx_; }

void CScrollBarUI::SetBounds(RECT bounds, bool invalidate)
{
    CControlUI::SetBounds(bounds, invalidate);
    const RECT& p = position_;
    const int thickness = Thickness();
    const int length = horizontal_ ? p.right - p.left : p.bottom - p.top;
    const AxisParts parts =
        LayOutAxis(length, thickness, firstButtonShown_, secondButtonShown_, range_, value_);

    // Maps an interval along the bar and a size across it to a rectangle.
    const auto place = [&](int start, int end, int across) {
        if (horizontal_) {
            return RECT{p.left + start, p.top, p.left + end, p.top + across};
        }
        return RECT{p.left, p.top + start, p.left + across, p.top + end};
    };
    // A hidden button still gets a zero-size rectangle at its end of the bar.
    const auto emptyAt = [&](int offset) {
        return horizontal_ ? RECT{p.left + offset, p.top, p.left + offset, p.top}
                           : RECT{p.left, p.top + offset, p.left, p.top + offset};
    };
    firstButtonRect_ = firstButtonShown_ ? place(parts.firstStart, parts.firstEnd, parts.buttonAcross) : emptyAt(0);
    secondButtonRect_ =
        secondButtonShown_ ? place(parts.secondStart, parts.secondEnd, parts.buttonAcross) : emptyAt(length);
    thumbRect_ = parts.thumbShown ? place(parts.thumbStart, parts.thumbEnd, thickness) : RECT{0, 0, 0, 0};
}

void CScrollBarUI::OffsetBounds(int dx, int dy, bool invalidate)
{
    CControlUI::OffsetBounds(dx, dy, invalidate);
    OffsetRect(&firstButtonRect_, dx, dy);
    OffsetRect(&secondButtonRect_, dx, dy);
    // A hidden thumb is the rectangle 0,0,0,0 and stays so instead of drifting with the bar.
    if (!IsRectEmpty(&thumbRect_)) {
        OffsetRect(&thumbRect_, dx, dy);
    }
}

}  // namespace SkinUI
