/*
 * Lays out, paints and scrolls the text box. SetBounds splits the control into a visible view,
 * given to the host less the text padding, and strips for the scroll bars beside it. PaintLayers
 * draws in a fixed order: control background, text, children, self-drawn caret, scroll bars.
 * Scroll commands are sent to the text services as scroll messages, with extra steps for plain
 * text, where the bar may not end up at the wanted value.
 */
#include <algorithm>

#include "ui/controls/richedit/rich_edit_ui.h"
#include "ui/controls/richedit/txt_win_host.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_clip.h"
#include "ui/core/render/ui_render.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

bool IsBarShown(const CScrollBarUI* bar) { return bar != nullptr && bar->IsShown(); }

// The upper limit is applied last and wins if the two conflict: Clamp(50, 80, 60) gives 60.
LONG Clamp(LONG value, LONG low, LONG high) { return std::min(std::max(value, low), high); }

}  // namespace

void CRichEditUI::SetBounds(RECT bounds, bool invalidate)
{
    // Calls the plain control version, not the container's, because children and scroll bars are
    // placed below by other rules.
    CControlUI::SetBounds(bounds, invalidate);
    RECT text = position_;
    text.left += inset_.left;
    text.top += inset_.top;
    text.right -= inset_.right;
    text.bottom -= inset_.bottom;
    // From here two rectangles are kept: `text` becomes the full scrollable extent, shifted by the
    // scroll position, and `view` is the part that can be seen.
    RECT view = text;

    if (IsBarShown(verticalScrollBar_)) {
        // For a control of {0, 0, 200, 100} without insets, a bar 16 wide, scrolled to 30 with a
        // range of 150, `text` becomes {0, -30, 184, 250} and `view` {0, 0, 184, 100}.
        text.top -= verticalScrollBar_->GetScrollValue();
        text.bottom += verticalScrollBar_->GetValueRange();
        text.right -= verticalScrollBar_->GetFixedCx();
        view.right -= verticalScrollBar_->GetFixedCx();
    }
    if (IsBarShown(horizontalScrollBar_)) {
        text.left -= horizontalScrollBar_->GetScrollValue();
        text.right += horizontalScrollBar_->GetValueRange();
        text.bottom -= horizontalScrollBar_->GetFixedCy();
        view.bottom -= horizontalScrollBar_->GetFixedCy();
    }

    if (host_) {
        // The host gets the view and not the shifted extent, since the text services apply the
        // scroll position themselves.
        host_.get()->SetClientRect(RECT{view.left + textPadding_.left, view.top + textPadding_.top,
                                  view.right - textPadding_.right, view.bottom - textPadding_.bottom});
        if (!placedOnce_) {
            // Set before the message is sent, so that a layout caused by the scroll does not start
            // it again.
            placedOnce_ = true;
            // Text set before the first layout was laid into an empty view,
            // which scrolls it to keep the caret in sight: start at the top.
            SendScroll(WM_VSCROLL, SB_TOP);
        }
    }
    if (IsBarShown(verticalScrollBar_)) {
        // Fills the strip taken from the view: with the numbers above, {184, 0, 200, 100}.
        verticalScrollBar_->SetBounds(
            RECT{view.right, view.top, view.right + verticalScrollBar_->GetFixedCx(), view.bottom}, false);
    }
    if (IsBarShown(horizontalScrollBar_)) {
        horizontalScrollBar_->SetBounds(
            RECT{view.left, view.bottom, view.right, view.bottom + horizontalScrollBar_->GetFixedCy()}, false);
    }

    for (int i = 0; i < children_.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(children_[i]);
        if (!child->IsShown()) {
            continue;
        }
        // Floating children have their own placement and do not move with the text.
        if (child->IsFloating()) {
            PlaceFloatingChild(i);
            continue;
        }
        // Other children all start at the corner of the scrolled extent, so they overlap one
        // another and move as the text scrolls. Their size is the extent, held within their own
        // limits.
        const LONG width = Clamp(text.right - text.left, child->GetMinCx(), child->GetMaxCx());
        const LONG height = Clamp(text.bottom - text.top, child->GetMinCy(), child->GetMaxCy());
        child->SetBounds(RECT{text.left, text.top, text.left + width, text.top + height}, false);
    }
}

void CRichEditUI::OffsetBounds(int dx, int dy, bool invalidate)
{
    CContainerUI::OffsetBounds(dx, dy, invalidate);
    if (!host_) {
        return;
    }
    RECT client = position_;
    client.left += inset_.left;
    client.top += inset_.top;
    client.right -= inset_.right;
    client.bottom -= inset_.bottom;
    if (IsBarShown(verticalScrollBar_)) {
        client.right -= verticalScrollBar_->GetFixedCx();
    }
    if (IsBarShown(horizontalScrollBar_)) {
        client.bottom -= horizontalScrollBar_->GetFixedCy();
    }
    host_.get()->SetClientRect(client);
}

void CRichEditUI::PaintSelfDrawnCaret(HDC dc)
{
    // Needed only in a layered window, where the system caret is not visible. BlinkCaret flips
    // caretPhase_, and every other repaint it causes leaves the caret out.
    if (!host_ || manager_ == nullptr || !manager_->UsesLayeredWindow() || !HasFocus() || !caretPhase_) {
        return;
    }
    POINT caret = {0, 0};
    GetCaretPos(&caret);
    // The caret can be scrolled out of the control; then nothing is drawn.
    if (!PtInRect(&position_, caret)) {
        return;
    }
    // The line is vertical and as thick as the caret is wide: a caret at (10, 20) of height 16 is
    // drawn from y 20 to y 36.
    CUIRender::StrokeLine(dc, RECT{caret.x, caret.y, caret.x, caret.y + host_.get()->CaretHeight()},
                          host_.get()->CaretWidth(), 0xFF000000, PS_SOLID);
}

// The result tells the caller whether to go on: false comes from a child or scroll bar that ended
// the painting at stopControl, and it is handed up at once. Being outside the dirty area is no
// reason to stop, so that answers true.
bool CRichEditUI::PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl)
{
    RECT area = {0, 0, 0, 0};
    if (!IntersectRect(&area, &dirty, &position_)) {
        return true;
    }
    CUIClip clip;
    CUIClip::ClipToRect(dc, area, clip);
    // The container's version is passed over because it would paint children here, and they have
    // to come after the text.
    CControlUI::PaintLayers(dc, dirty, stopControl);

    if (host_) {
        const RECT& client = host_.get()->ClientRect();
        // TxDraw takes its bounds as a RECTL, so the fields are copied over one by one.
        RECTL bounds = {client.left, client.top, client.right, client.bottom};
        RECT update = dirty;
        // Lines scrolled partly out of view must not spill over the padding
        // and border; not every text services implementation clips them.
        RECT textArea = {0, 0, 0, 0};
        IntersectRect(&textArea, &area, &client);
        CUIClip textClip;
        CUIClip::ClipToRect(dc, textArea, textClip);
        host_.get()->TextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, &update,
                                      nullptr, 0, TXTVIEW_ACTIVE);
    }

    if (children_.GetSize() > 0) {
        RECT content = position_;
        content.left += inset_.left;
        content.top += inset_.top;
        content.right -= inset_.right;
        content.bottom -= inset_.bottom;
        if (IsBarShown(verticalScrollBar_)) {
            content.right -= verticalScrollBar_->GetFixedCx();
        }
        if (IsBarShown(horizontalScrollBar_)) {
            content.bottom -= horizontalScrollBar_->GetFixedCy();
        }
        RECT visible = {0, 0, 0, 0};
        // Worked out once for the loop: if the dirty area misses the content, no child that is
        // confined to the content needs painting.
        const bool contentDirty = IntersectRect(&visible, &dirty, &content) != FALSE;
        for (int i = 0; i < children_.GetSize(); ++i) {
            auto* child = static_cast<CControlUI*>(children_[i]);
            if (!child->IsShown()) {
                continue;
            }
            RECT hit = {0, 0, 0, 0};
            if (!IntersectRect(&hit, &dirty, &child->GetBounds())) {
                continue;
            }
            if (child->IsFloating()) {
                // A floating child may reach into the insets and under the scroll bars, so it is
                // tested against the whole control instead of the content.
                if (!IntersectRect(&hit, &position_, &child->GetBounds())) {
                    continue;
                }
                if (!child->PaintWithin(dc, dirty, stopControl)) {
                    return false;
                }
                continue;
            }
            if (!contentDirty || !IntersectRect(&hit, &content, &child->GetBounds())) {
                continue;
            }
            // Keeps a scrolled child, which can be far larger than the view, from drawing over the
            // insets and scroll bars.
            CUIClip childClip;
            CUIClip::ClipToRect(dc, content, childClip);
            if (!child->PaintWithin(dc, dirty, stopControl)) {
                return false;
            }
        }
    }

    // Comes after the text and the children, so neither can cover the caret.
    PaintSelfDrawnCaret(dc);

    RECT hit = {0, 0, 0, 0};
    // The bars are painted last and lie above everything else in the control.
    if (IsBarShown(verticalScrollBar_) && IntersectRect(&hit, &dirty, &verticalScrollBar_->GetBounds())) {
        if (!verticalScrollBar_->PaintWithin(dc, dirty, stopControl)) {
            return false;
        }
    }
    if (IsBarShown(horizontalScrollBar_) && IntersectRect(&hit, &dirty, &horizontalScrollBar_->GetBounds())) {
        if (!horizontalScrollBar_->PaintWithin(dc, dirty, stopControl)) {
            return false;
        }
    }
    return true;
}

void CRichEditUI::SendScroll(UINT message, WORD code)
{
    LRESULT ignored = 0;
    // The code sits in the low word of wParam with a position of 0. Without a host
    // SendToTextServices just answers S_FALSE, so the scroll methods below then do nothing.
    SendToTextServices(message, code, 0, &ignored);
}

void CRichEditUI::ScrollLineUp() { SendScroll(WM_VSCROLL, SB_LINEUP); }

void CRichEditUI::ScrollLineDown()
{
    CScrollBarUI* bar = verticalScrollBar_;
    const bool plainWithBar = !rich_ && host_ && IsBarShown(bar);
    // Remembered to see afterwards whether the message moved the bar.
    const int before = plainWithBar ? bar->GetScrollValue() : 0;
    SendScroll(WM_VSCROLL, SB_LINEDOWN);
    // Plain text stops a line short of the end: step the bar to its end.
    if (plainWithBar && bar->GetScrollValue() <= before) {
        // If the bar stood at 40 before and still does, it is moved to the end of its range.
        bar->SetScrollValue(bar->GetValueRange(), true);
    }
}

// The page, end and sideways commands need no correction and differ only in message and code.
void CRichEditUI::ScrollPageUp() { SendScroll(WM_VSCROLL, SB_PAGEUP); }
void CRichEditUI::ScrollPageDown() { SendScroll(WM_VSCROLL, SB_PAGEDOWN); }
void CRichEditUI::ScrollToTop() { SendScroll(WM_VSCROLL, SB_TOP); }
void CRichEditUI::ScrollToBottom() { SendScroll(WM_VSCROLL, SB_BOTTOM); }
void CRichEditUI::ScrollLineLeft() { SendScroll(WM_HSCROLL, SB_LINELEFT); }
void CRichEditUI::ScrollLineRight() { SendScroll(WM_HSCROLL, SB_LINERIGHT); }
void CRichEditUI::ScrollPageLeft() { SendScroll(WM_HSCROLL, SB_PAGELEFT); }
void CRichEditUI::ScrollPageRight() { SendScroll(WM_HSCROLL, SB_PAGERIGHT); }
void CRichEditUI::ScrollToLeftEnd() { SendScroll(WM_HSCROLL, SB_LEFT); }
void CRichEditUI::ScrollToRightEnd() { SendScroll(WM_HSCROLL, SB_RIGHT); }

void CRichEditUI::SetScrollOffset(SIZE offset)
{
    LRESULT ignored = 0;
    // A hidden bar is treated as absent, and its part of the offset is ignored.
    CScrollBarUI* vertical = IsBarShown(verticalScrollBar_) ? verticalScrollBar_ : nullptr;
    CScrollBarUI* horizontal = IsBarShown(horizontalScrollBar_) ? horizontalScrollBar_ : nullptr;
    const int oldY = vertical != nullptr ? vertical->GetScrollValue() : 0;
    const int oldX = horizontal != nullptr ? horizontal->GetScrollValue() : 0;
    if (vertical != nullptr) {
        vertical->SetScrollValue(offset.cy, true);
    }
    if (horizontal != nullptr) {
        horizontal->SetScrollValue(offset.cx, true);
    }
    // Compared after setting, so the value the bar really took counts; if it did not move, the
    // text services are not bothered.
    if (vertical != nullptr && vertical->GetScrollValue() != oldY) {
        const int value = vertical->GetScrollValue();
        SendToTextServices(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, value), 0, &ignored);
        // Handling the message can move the bar again. For plain text scrolled down from 100 to
        // 120, a bar that came back to 112 is put at 120 again, while one that went past 120 is
        // left there. Rich text and upward moves keep what the text services chose.
        if (!rich_ && value > oldY && vertical->GetScrollValue() <= value) {
            vertical->SetScrollValue(value, true);
        }
    }
    if (horizontal != nullptr && horizontal->GetScrollValue() != oldX) {
        // The horizontal position is sent the same way, but without a correction afterwards.
        SendToTextServices(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, horizontal->GetScrollValue()), 0, &ignored);
    }
}

}  // namespace SkinUI
