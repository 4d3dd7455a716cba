/*
 * Draws wrapped text and makes the links in its markup respond to the mouse. Painting fills
 * linkRects_, linkTexts_ and linkCount_, and the event code tests the mouse point against those
 * rectangles, so links respond only after a paint has recorded them. hotLink_ holds the index of
 * the link under the mouse, or -1.
 */
#include "ui/controls/text/text_ui.h"

#include <cwchar>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

CTextUI::CTextUI()
{
    textStyle_ = DT_WORDBREAK;
    textPadding_ = RECT{2, 0, 2, 0};
}

CTextUI::~CTextUI() = default;

const wchar_t* CTextUI::GetTypeName() const { return L"Text"; }

void* CTextUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"Text") == 0) {
        return this;
    }
    return CLabelUI::LookupInterface(name);
}

// The set-cursor flag is requested only while there are links to show a hand over, so the answer
// can change with each paint.
UINT CTextUI::GetBehaviorFlags() const
{
    return IsUsable() && linkCount_ > 0 ? kUIBehaviorWantsSetCursor : 0u;
}

RECT CTextUI::GetLinkRect(int index) const
{
    // Entries from linkCount_ upwards may be left over from an earlier paint, so the check is
    // against the count and not the array size.
    if (index < 0 || index >= linkCount_) {
        return RECT{0, 0, 0, 0};
    }
    return linkRects_[index];
}

CUIString CTextUI::GetLinkText(int index) const
{
    if (index < 0 || index >= linkCount_) {
        return CUIString();
    }
    return linkTexts_[index];
}

int CTextUI::LinkAt(POINT point) const
{
    for (int i = 0; i < linkCount_; ++i) {
        if (::PtInRect(&linkRects_[i], point)) {
            return i;
        }
    }
    return -1;
}

void CTextUI::HandleEvent(UIEventRecord& event)
{
    if (IsMouseEvent(event.type) && !AcceptsMouse()) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CLabelUI::HandleEvent(event);
        }
        return;
    }
    const int link = LinkAt(event.mousePoint);
    switch (event.type) {
    case kUIEventSetCursor:
        if (link >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case kUIEventButtonDown:
    case kUIEventDoubleClick:
        // A press on a link only repaints and stops here; the notification waits for the button to
        // come up over a link.
        if (IsUsable() && link >= 0) {
            RequestRepaint();
            return;
        }
        break;
    case kUIEventButtonUp:
        if (IsUsable() && link >= 0) {
            if (manager_ != nullptr) {
                manager_->RaiseNotification(this, L"link", static_cast<WPARAM>(link), 0, false);
            }
            return;
        }
        break;
    case kUIEventContextMenu:
        return;
    case kUIEventMouseMove:
        // Repaints only when the mouse crosses from one link to another or on or off a link, not
        // on every move.
        if (IsUsable() && linkCount_ > 0 && link != hotLink_) {
            hotLink_ = link;
            RequestRepaint();
            return;
        }
        break;
    case kUIEventMouseLeave:
        if (IsUsable() && linkCount_ > 0 && hotLink_ >= 0 && hotLink_ < linkCount_) {
            // If the point is still inside the hot link, the link stays hot and the control
            // registers to hear of the next leave. Otherwise the link is cleared and that
            // registration is withdrawn.
            if (::PtInRect(&linkRects_[hotLink_], event.mousePoint)) {
                if (manager_ != nullptr) {
                    manager_->AddMouseLeaveListener(this);
                }
                return;
            }
            hotLink_ = -1;
            RequestRepaint();
            if (manager_ != nullptr) {
                manager_->RemoveMouseLeaveListener(this);
            }
        }
        break;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

void CTextUI::PaintTextContent(HDC dc)
{
    if (text_.IsEmptyText()) {
        linkCount_ = 0;
        return;
    }
    ResolveDefaultTextColors();
    RECT rect = TextRect();
    const DWORD color = IsUsable() ? textColor_ : disabledTextColor_;
    if (markup_) {
        // The count goes in as the capacity of the two arrays, 8, and comes back as the number of
        // links drawn.
        linkCount_ = kMaxLinks;
        CUIRender::RenderMarkupText(dc, manager_, rect, text_.GetData(), color, linkRects_, linkTexts_, &linkCount_,
                                    fontIndex_, textStyle_, noScale_);
    } else {
        CUIRender::RenderPlainText(dc, manager_, rect, text_.GetData(), color, fontIndex_, textStyle_);
        // Plain text has no links, so those of an earlier markup paint must stop responding.
        linkCount_ = 0;
    }
}

}  // namespace SkinUI
