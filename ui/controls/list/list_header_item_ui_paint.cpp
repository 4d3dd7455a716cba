/*
 * Paints a caption's state image, separator and text. The image is picked by the bits the event
 * code keeps in state_, with the focus bit refreshed at paint time, and the separator is drawn in
 * the same rectangle that hit testing uses.
 */
#include "ui/controls/list/list_header_item_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

void CListHeaderItemUI::PaintStateImage(HDC dc)
{
    if (HasFocus()) {
        state_ |= kHeaderItemFocused;
    } else {
        state_ &= ~static_cast<UINT>(kHeaderItemFocused);
    }
    UIImageDrawRecord* stateImage = nullptr;
    // Pushed beats hot, and hot beats focused. A state whose image does not paint falls back to
    // the normal image.
    if ((state_ & kHeaderItemPushed) != 0) {
        stateImage = &pushedImage_;
    } else if ((state_ & kHeaderItemHot) != 0) {
        stateImage = &hotImage_;
    } else if ((state_ & kHeaderItemFocused) != 0) {
        stateImage = &focusedImage_;
    }
    if (stateImage == nullptr || !PaintImageRecord(dc, *stateImage)) {
        PaintImageRecord(dc, normalImage_);
    }

    if (separatorWidth_ <= 0) {
        return;
    }
    const RECT separator = GetSeparatorRect();
    if (!separatorImage_.parseAttempted && !separatorImage_.attributeString.IsEmptyText()) {
        // Parsing sets the destination from the string: it must come first.
        CUIRender::PaintImageSpec(nullptr, manager_, position_, position_, separatorImage_);
    }
    // Relative to the caption and set anew on each paint, as the width can change: a caption from
    // 100 to 200 with a separator of 4 gives 96 to 100.
    separatorImage_.destination = RECT{separator.left - position_.left, separator.top - position_.top,
                                       separator.right - position_.left, separator.bottom - position_.top};
    if (!PaintImageRecord(dc, separatorImage_) && separatorColor_ != 0) {
        // The line is centred in the strip: a left edge of 196 and a width of 4 put it at 198.
        const int x = separator.left + separatorWidth_ / 2;
        CUIRender::StrokeLine(dc, RECT{x, separator.top, x, separator.bottom}, separatorWidth_,
                              ApplyHslShift(separatorColor_), PS_SOLID);
    }
}

void CListHeaderItemUI::PaintTextContent(HDC dc)
{
    // Zero means that no colour was set; the default found is kept in the member for later paints.
    if (textColor_ == 0 && manager_ != nullptr) {
        textColor_ = manager_->DefaultFontColor();
    }
    if (text_.IsEmptyText()) {
        return;
    }
    RECT rect = {position_.left + textPadding_.left, position_.top + textPadding_.top,
                 position_.right - textPadding_.right, position_.bottom - textPadding_.bottom};
    if (showHtml_) {
        int linkCount = 0;
        CUIRender::RenderMarkupText(dc, manager_, rect, text_.GetData(), textColor_, nullptr, nullptr, &linkCount,
                                    fontId_, textStyle_, noScale_);
    } else {
        CUIRender::RenderPlainText(dc, manager_, rect, text_.GetData(), textColor_, fontId_, textStyle_);
    }
}

}  // namespace SkinUI
