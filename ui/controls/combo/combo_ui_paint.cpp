/*
 * Paints the closed box: first a fill and image chosen from the state bits, then either the prompt
 * or the selected item's text. The hot and pushed bits come from event handling, while the focus
 * and disabled bits are brought up to date at each paint. The selected child is drawn into the box
 * although its own bounds belong elsewhere, so painting must leave those bounds as it found them.
 */
#include "ui/controls/button/button_ui.h"
#include "ui/controls/combo/combo_ui.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

void CComboUI::PaintStateImage(HDC dc)
{
    state_ = HasFocus() ? (state_ | kButtonFocused) : (state_ & ~static_cast<UINT>(kButtonFocused));
    state_ = IsUsable() ? (state_ & ~static_cast<UINT>(kButtonDisabled)) : (state_ | kButtonDisabled);
    UIImageDrawRecord* image = nullptr;
    // A colour of 0 means no fill, so the image is drawn over whatever is already there.
    const auto fill = [&](DWORD color) {
        if (color != 0) {
            CUIRender::FillColor(dc, position_, ApplyHslShift(color));
        }
    };
    // The first match wins: disabled, pushed, hot, focused. A box both pushed and hot gets the
    // pushed fill and image.
    if ((state_ & kButtonDisabled) != 0) {
        image = &disabledImage_;
    } else if ((state_ & kButtonPushed) != 0) {
        fill(pushedBackColor_);
        image = &pushedImage_;
    } else if ((state_ & kButtonHot) != 0) {
        fill(hotBackColor_);
        image = &hotImage_;
    } else if ((state_ & kButtonFocused) != 0) {
        image = &focusedImage_;
    }
    // A state without an image, or whose image could not be painted, falls back to the normal
    // image; a fill made above stays underneath.
    if (image == nullptr || !PaintImageRecord(dc, *image)) {
        PaintImageRecord(dc, normalImage_);
    }
}

void CComboUI::PaintTextContent(HDC dc)
{
    if (!showText_) {
        return;
    }
    constexpr UINT kPromptStyle = DT_SINGLELINE | DT_VCENTER;
    constexpr int kPromptIndent = 10;
    if (!promptText_.IsEmptyText()) {
        // The prompt ignores textMargins_ and uses only the fixed indent: a box whose left edge is
        // 20 starts its text at 30.
        RECT rect = position_;
        rect.left += kPromptIndent;
        CUIRender::RenderPlainText(dc, manager_, rect, promptText_.GetData(), promptColor_, fontIndex_,
                                   kPromptStyle);
        return;
    }
    // Margins shrink the box inwards: bounds 10,10,210,40 with margins 4,2,4,2 give 14,12,206,38.
    const RECT area = {position_.left + textMargins_.left, position_.top + textMargins_.top,
                       position_.right - textMargins_.right, position_.bottom - textMargins_.bottom};
    if (promptColor_ != 0) {
        // A prompt colour without a prompt: the closed box shows nothing.
        RECT rect = area;
        CUIRender::RenderPlainText(dc, manager_, rect, promptText_.GetData(), promptColor_, fontIndex_,
                                   kPromptStyle);
        return;
    }
    CControlUI* selected = CContainerUI::GetChildAt(selectedIndex_);
    if (selected == nullptr) {
        return;
    }
    if (IListItemUI* item = AsListItem(selected)) {
        if (itemTextColor_ != 0) {
            item->PaintItemText(dc, area, itemTextColor_);
        } else {
            item->PaintItemStateText(dc, area);
        }
        return;
    }
    // A child that is no list item can only paint at its own bounds, so it is moved into the box
    // and back. Both moves pass false for invalidate, to avoid asking for a new paint from inside
    // this one.
    const RECT saved = selected->GetBounds();
    selected->SetBounds(area, false);
    selected->PaintWithin(dc, area, nullptr);
    selected->SetBounds(saved, false);
}

}  // namespace SkinUI
