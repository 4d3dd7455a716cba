/*
 * Turns mouse input on a column caption into clicks and width changes. A press on the separator
 * strip starts a drag, moves then store a new fixed width and ask for a relayout, and the release
 * ends it; a press elsewhere raises the click notification and shows the pushed look. All of this
 * runs on the bits of state_, which the painting code reads too, and on dragAnchor_, the point the
 * next drag step is measured from.
 */
#include "ui/controls/list/list_header_item_ui.h"

#include <cwchar>

#include "ui/controls/common/hot_tracking.h"
#include "ui/controls/common/image_record_update.h"
#include "ui/controls/common/text_style_attributes.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

namespace {

constexpr int kMinCaptionWidth = 16;

}  // namespace

CListHeaderItemUI::CListHeaderItemUI() { SetMinCx(kMinCaptionWidth); }

const wchar_t* CListHeaderItemUI::GetTypeName() const { return L"ListHeaderItem"; }

void* CListHeaderItemUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"ListHeaderItem") == 0) {
        return this;
    }
    return CControlUI::LookupInterface(name);
}

UINT CListHeaderItemUI::GetBehaviorFlags() const
{
    // Needs both a usable caption and a separator of some width, as the caption sets its own
    // cursor only over the separator.
    return IsUsable() && separatorWidth_ != 0 ? static_cast<UINT>(kUIBehaviorWantsSetCursor) : 0u;
}

void CListHeaderItemUI::SetUsable(bool enable)
{
    CControlUI::SetUsable(enable);
    if (!IsUsable()) {
        // Drops a drag or press in progress, so later moves and the release find no bit set and do
        // nothing.
        state_ = 0;
    }
}

RECT CListHeaderItemUI::GetSeparatorRect() const
{
    RECT r = position_;
    if (separatorWidth_ >= 0) {
        r.left = r.right - separatorWidth_;
    } else {
        // The width is negative here, so subtracting it moves right: a left edge of 100 and a
        // width of -4 give a strip from 100 to 104.
        r.right = r.left - separatorWidth_;
    }
    return r;
}

void CListHeaderItemUI::SetDragable(bool dragable)
{
    dragable_ = dragable;
    if (!dragable_) {
        state_ &= ~static_cast<UINT>(kHeaderItemDragging);
    }
}

void CListHeaderItemUI::SetTextColor(DWORD color)
{
    textColor_ = color;
    RequestRepaint();
}

void CListHeaderItemUI::SetSeparatorColor(DWORD color)
{
    separatorColor_ = color;
    RequestRepaint();
}

void CListHeaderItemUI::SetTextPadding(RECT padding)
{
    textPadding_ = padding;
    RequestRepaint();
}

void CListHeaderItemUI::SetShowHtml(bool show)
{
    if (showHtml_ != show) {
        showHtml_ = show;
        RequestRepaint();
    }
}

void CListHeaderItemUI::SetImage(UIImageDrawRecord& record, const wchar_t* image)
{
    if (ReplaceImageRecord(record, image, noScale_)) {
        RequestRepaint();
    }
}

void CListHeaderItemUI::SetNormalImage(const wchar_t* image) { SetImage(normalImage_, image); }
void CListHeaderItemUI::SetHotImage(const wchar_t* image) { SetImage(hotImage_, image); }
void CListHeaderItemUI::SetPushedImage(const wchar_t* image) { SetImage(pushedImage_, image); }
void CListHeaderItemUI::SetFocusedImage(const wchar_t* image) { SetImage(focusedImage_, image); }
void CListHeaderItemUI::SetSeparatorImage(const wchar_t* image) { SetImage(separatorImage_, image); }

SIZE CListHeaderItemUI::MeasureSize(SIZE available)
{
    if (fixedCy_ != 0) {
        return CControlUI::MeasureSize(SIZE{fixedCx_, fixedCy_});
    }
    // Without a fixed height the caption's height follows the manager's default font (id -1), not
    // fontId_.
    const UIFontRecord* font = manager_ != nullptr ? manager_->FontRecordById(-1) : nullptr;
    (void)available;
    return SIZE{fixedCx_, (font != nullptr ? font->metrics.tmHeight : 0) + kTextRowExtraHeight};
}

void CListHeaderItemUI::RequestHeaderRelayout()
{
    // The header's parent is the list: its layout hands the new width to
    // every row.
    if (parent_ != nullptr) {
        parent_->MarkParentForRelayout();
    }
}

void CListHeaderItemUI::DragTo(POINT point)
{
    const int dx = point.x - dragAnchor_.x;
    // For a caption from 100 to 200, moving a right separator 12 to the right gives a width of
    // 112; moving a left separator 10 to the left gives 110.
    const int width = separatorWidth_ >= 0 ? (position_.right + dx) - position_.left
                                           : position_.right - (position_.left + dx);
    // A width equal to the minimum is refused as well. The anchor stays put then, so the next move
    // is still measured from the last accepted point.
    if (width <= GetMinCx()) {
        return;
    }
    // Stored as given: the drag already happened in display pixels.
    fixedCx_ = width;
    dragAnchor_ = point;
    RequestHeaderRelayout();
}

void CListHeaderItemUI::HandleEvent(UIEventRecord& event)
{
    // A caption that takes no mouse input lets its parent handle the event.
    if (!AcceptsMouse() && IsMouseEvent(event.type)) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CControlUI::HandleEvent(event);
        }
        return;
    }
    switch (event.type) {
    case kUIEventSetFocus:
    case kUIEventKillFocus:
        RequestRepaint();
        break;
    case kUIEventButtonDown:
    case kUIEventDoubleClick: {
        if (!IsUsable()) {
            return;
        }
        const RECT separator = GetSeparatorRect();
        // A press on the separator never counts as a click, even when dragging is switched off.
        if (PtInRect(&separator, event.mousePoint)) {
            if (dragable_) {
                state_ |= kHeaderItemDragging;
                dragAnchor_ = event.mousePoint;
            }
        } else {
            state_ |= kHeaderItemPushed;
            if (manager_ != nullptr) {
                // Raised on the press, not on the release; a double click comes through here as
                // well and raises it too.
                manager_->RaiseNotification(this, L"headerclick");
            }
            RequestRepaint();
        }
        return;
    }
    case kUIEventButtonUp:
        if ((state_ & kHeaderItemDragging) != 0) {
            state_ &= ~static_cast<UINT>(kHeaderItemDragging);
            RequestHeaderRelayout();
        } else if ((state_ & kHeaderItemPushed) != 0) {
            state_ &= ~static_cast<UINT>(kHeaderItemPushed);
            RequestRepaint();
        }
        return;
    case kUIEventMouseMove:
        if ((state_ & kHeaderItemDragging) != 0) {
            DragTo(event.mousePoint);
        }
        return;
    case kUIEventSetCursor: {
        const RECT separator = GetSeparatorRect();
        if (IsUsable() && dragable_ && PtInRect(&separator, event.mousePoint)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
            return;
        }
        break;
    }
    default:
        break;
    }
    // Reached by focus changes, by cursor requests away from a draggable separator and by events
    // not listed above; the other cases have already returned.
    HandleHover(event);
}

void CListHeaderItemUI::HandleHover(UIEventRecord& event)
{
    if (TrackHotState(*this, state_, kHeaderItemHot, event, [](CControlUI& c) { c.RequestRepaint(); })) {
        return;
    }
    CControlUI::HandleEvent(event);
}

}  // namespace SkinUI
