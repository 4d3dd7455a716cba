/*
 * Works out which scroll bars a container shows, where they sit and how far they scroll, by
 * comparing the size the children need with the size there is. A container with one bar goes
 * through ArrangeSingleBar; with two, ArrangeScrollBars settles the width before the height. A
 * changed content area means calling SetBounds again, which can lead back here, so
 * arrangingScrollBars_ keeps that nested pass off the branch that hides a bar and lays out once
 * more.
 */
#include <cstdlib>

#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// The bar lies outside the content rectangle, so its height must already be off: content ending at
// 184 with a bar 16 high gives a bar from 184 to 200.
void PlaceBelow(CScrollBarUI& bar, const RECT& content)
{
    bar.SetBounds(RECT{content.left, content.bottom, content.right, content.bottom + bar.GetFixedCy()});
}

void PlaceRightOf(CScrollBarUI& bar, const RECT& content)
{
    bar.SetBounds(RECT{content.right, content.top, content.right + bar.GetFixedCx(), content.bottom});
}

void ShowAtStart(CScrollBarUI& bar, int range)
{
    bar.SetShown(true);
    bar.SetValueRange(range);
    bar.SetScrollValue(0, true);
}

void HideAndReset(CScrollBarUI& bar)
{
    bar.SetShown(false);
    bar.SetScrollValue(0, true);
    bar.SetValueRange(0);
}

// Gives a shown bar its new range; true when its value had to drop, so the
// content must be laid out again.
bool UpdateRange(CScrollBarUI& bar, int excess)
{
    const int before = bar.GetScrollValue();
    bar.SetValueRange(std::abs(excess));
    if (bar.GetValueRange() == 0) {
        bar.SetShown(false);
        bar.SetScrollValue(0, true);
    }
    return bar.GetScrollValue() < before;
}

// One bar alone: shown when the content needs more than `length`, hidden
// again when it fits. `place` puts the bar beside the content.
template <typename Relayout, typename Place>
void ArrangeSingleBar(CScrollBarUI& bar, int required, int length, bool& arranging, Relayout relayout, Place place)
{
    const int excess = required - length;
    if (excess > 0 && !bar.IsShown()) {
        ShowAtStart(bar, excess);
        // This refers to the container's own flag, so the nested layout sees it. The bar may leave
        // the children laid out so that they fit, and without the flag the bar could be hidden and
        // shown again without end.
        arranging = true;
        relayout(true);
        arranging = false;
        return;
    }
    if (!bar.IsShown()) {
        return;
    }
    if (excess <= 0 && !arranging) {
        HideAndReset(bar);
        relayout(true);
        return;
    }
    place();
    if (bar.GetValueRange() != excess && UpdateRange(bar, excess)) {
        relayout(false);
    }
}

}  // namespace

void CContainerUI::ArrangeScrollBars(RECT content, int requiredWidth, int requiredHeight)
{
    const auto relayout = [this](bool invalidate) {
        SetBounds(IsFloating() ? GetBoundsInParent() : position_, invalidate);
    };
    CScrollBarUI* horizontal = horizontalScrollBar_;
    CScrollBarUI* vertical = verticalScrollBar_;
    RECT& c = content;
    if (horizontal != nullptr && vertical == nullptr) {
        ArrangeSingleBar(*horizontal, requiredWidth, c.right - c.left, arrangingScrollBars_, relayout,
                         [&] { PlaceBelow(*horizontal, c); });
        return;
    }
    if (vertical != nullptr && horizontal == nullptr) {
        ArrangeSingleBar(*vertical, requiredHeight, c.bottom - c.top, arrangingScrollBars_, relayout,
                         [&] { PlaceRightOf(*vertical, c); });
        return;
    }
    if (vertical == nullptr) {
        return;
    }

    // Both bars: the horizontal one first, since showing it shortens the
    // height the vertical one measures against.
    bool horizontalRangeChanged = false;
    if (requiredWidth > c.right - c.left) {
        if (!horizontal->IsShown()) {
            horizontal->SetShown(true);
            horizontal->SetScrollValue(0, true);
            // The new bar's height comes off before the vertical test. With 200 by 100 available,
            // 260 by 95 needed and bars 16 thick, the height drops to 84, so the vertical bar is
            // needed too.
            c.bottom -= horizontal->GetFixedCy();
        }
        PlaceBelow(*horizontal, c);
        if (horizontal->GetValueRange() != requiredWidth - (c.right - c.left)) {
            horizontal->SetValueRange(requiredWidth - (c.right - c.left));
            horizontalRangeChanged = true;
        }
    } else if (horizontal->IsShown()) {
        horizontal->SetShown(false);
        c.bottom += horizontal->GetFixedCy();
    }

    const auto refitHorizontal = [&] {
        if (horizontal->IsShown()) {
            PlaceBelow(*horizontal, c);
            horizontal->SetValueRange(requiredWidth - (c.right - c.left));
        }
    };
    if (requiredHeight > c.bottom - c.top && !vertical->IsShown()) {
        ShowAtStart(*vertical, requiredHeight - (c.bottom - c.top));
        // The vertical bar narrows the content in turn: in the same example the width falls to 184
        // and the horizontal range grows from 60 to 76.
        c.right -= vertical->GetFixedCx();
        refitHorizontal();
        arrangingScrollBars_ = true;
        relayout(true);
        arrangingScrollBars_ = false;
        return;
    }
    if (!vertical->IsShown()) {
        if (horizontalRangeChanged) {
            relayout(true);
        }
        return;
    }
    const int excess = requiredHeight - (c.bottom - c.top);
    if (excess <= 0 && !arrangingScrollBars_) {
        HideAndReset(*vertical);
        c.right += vertical->GetFixedCx();
        refitHorizontal();
        relayout(true);
        return;
    }
    PlaceRightOf(*vertical, c);
    if (vertical->GetValueRange() == excess) {
        return;
    }
    // UpdateRange stands first because it also stores the new range; behind horizontalRangeChanged
    // the short circuit could skip it.
    if (UpdateRange(*vertical, excess) || horizontalRangeChanged) {
        relayout(false);
    }
}

}  // namespace SkinUI
