/*
 * Paints the button's layers from its state bits: background fill, state image with fore image and
 * badge, text, and outline. The fill, image and text passes first refresh the focused and disabled
 * bits, since those follow the control's own status, while hot and pushed come from the mouse
 * events. Disabled outranks pushed, which outranks hot, in the fill and image passes. A state
 * without its own picture mostly falls back to the strip image or the normal image.
 */
#include <vector>

#include "ui/controls/button/button_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// The values are the frame positions passed to the strip painter, so their order must match the
// frames in the strip image.
enum StripFrame { kStripNormal = 0, kStripHot = 1, kStripPushed = 2, kStripDisabled = 3 };

// Lines of a split text sit 18 pixels apart, each 14 pixels high.
constexpr int kSplitLinePitch = 18;
constexpr int kSplitLineHeight = 14;
// The gap below the last line, 18 - 14 = 4, which must not count when the block is centred.
constexpr int kSplitBlockSlack = 4;

// Cuts the text at each "<n>" and drops the tags. For "one<n>two" the tag is found at 3, the next
// piece starts at 6, and the result is "one" and "two". Text without a tag comes back as one
// piece.
std::vector<CUIString> SplitAtLineTags(const CUIString& text)
{
    std::vector<CUIString> pieces;
    int start = 0;
    for (int found = text.FindText(L"<n>", 0); found >= 0; found = text.FindText(L"<n>", start)) {
        pieces.push_back(text.Mid(start, found - start));
        start = found + 3;
    }
    pieces.push_back(text.Mid(start));
    return pieces;
}

}  // namespace

void CButtonUI::RefreshFocusAndDisabledBits()
{
    if (HasFocus()) {
        state_ |= kButtonFocused;
    } else {
        state_ &= ~static_cast<UINT>(kButtonFocused);
    }
    if (IsUsable()) {
        state_ &= ~static_cast<UINT>(kButtonDisabled);
    } else {
        state_ |= kButtonDisabled;
    }
}

bool CButtonUI::PaintImageWithOpacity(HDC dc, UIImageDrawRecord& record, BYTE opacity)
{
    // The first resolution parses the string, which sets the record's own
    // fade: resolve before the opacity is written.
    if (!PaintImageRecord(nullptr, record) || record.image == nullptr) {
        return false;
    }
    // The value stays in the record after the call, so a later paint at full strength has to write
    // 255 again.
    record.fade = opacity;
    return PaintImageRecord(dc, record);
}

bool CButtonUI::PaintStripFrame(HDC dc, int frame)
{
    // False tells the caller that no strip is set, so it can try its next fallback.
    if (stripImage_.attributeString.IsEmptyText()) {
        return false;
    }
    return CUIRender::PaintImageStripFrame(dc, manager_, position_, paintRect_, stripImage_, frame);
}

void CButtonUI::PaintStateFill(HDC dc)
{
    RefreshFocusAndDisabledBits();
    DWORD color = 0;
    if ((state_ & kButtonDisabled) != 0) {
        color = disabledBackColor_;
    } else if ((state_ & kButtonPushed) != 0) {
        color = pushedBackColor_;
    } else if ((state_ & kButtonHot) != 0) {
        color = hotBackColor_;
    }
    // Color 0 means not set: nothing is filled, and a less important state's color is not tried
    // either.
    if (color != 0) {
        CUIRender::FillColor(dc, paintRect_, ApplyHslShift(color));
    }
}

void CButtonUI::PaintStateImage(HDC dc)
{
    RefreshFocusAndDisabledBits();
    bool drawn = false;
    if ((state_ & kButtonDisabled) != 0) {
        // If neither picture exists, drawn stays false and the normal image below stands in.
        drawn = PaintImageRecord(dc, disabledImage_) || PaintStripFrame(dc, kStripDisabled);
    } else if ((state_ & kButtonPushed) != 0) {
        if (!PaintImageRecord(dc, pushedImage_) && !PaintStripFrame(dc, kStripPushed)) {
            PaintImageRecord(dc, normalImage_);
        }
        // Set even if nothing could be painted, because the normal image has already been tried.
        drawn = true;
    } else if ((state_ & kButtonHot) != 0) {
        if (fadeStep_ == 0) {
            if (!PaintImageRecord(dc, hotImage_) && !PaintStripFrame(dc, kStripHot)) {
                PaintImageRecord(dc, normalImage_);
            }
        } else if (fadeAlpha_ == 0) {
            PaintImageWithOpacity(dc, hotImage_, 255);
        } else {
            // The two opacities add up to 255: at fadeAlpha_ 205 the normal image is drawn at 205
            // and the hot one at 50 over it.
            PaintImageWithOpacity(dc, normalImage_, fadeAlpha_);
            PaintImageWithOpacity(dc, hotImage_, static_cast<BYTE>(255 - fadeAlpha_));
        }
        // A hot fore image replaces the usual fore image, and returning here leaves out the badge
        // as well.
        if (PaintImageRecord(dc, hotForeImage_)) {
            return;
        }
        drawn = true;
    } else if ((state_ & kButtonFocused) != 0) {
        drawn = PaintImageRecord(dc, focusedImage_);
    }
    if (!drawn) {
        // Also reached after the pointer has left, while the fade back to the normal image is
        // still running; the normal image is then drawn on top.
        if (fadeStep_ != 0) {
            if (fadeAlpha_ == 255) {
                PaintImageWithOpacity(dc, normalImage_, 255);
            } else {
                PaintImageWithOpacity(dc, hotImage_, static_cast<BYTE>(255 - fadeAlpha_));
                PaintImageWithOpacity(dc, normalImage_, fadeAlpha_);
            }
        } else if (!PaintImageRecord(dc, normalImage_)) {
            PaintStripFrame(dc, kStripNormal);
        }
    }
    PaintForeAndBadge(dc);
}

void CButtonUI::PaintForeAndBadge(HDC dc)
{
    PaintImageRecord(dc, foreImage);
    if (badgeShown_) {
        PaintImageRecord(dc, badgeImage_);
    }
}

void CButtonUI::PaintTextContent(HDC dc)
{
    RefreshFocusAndDisabledBits();
    ResolveDefaultTextColors();
    if (text_.IsEmptyText()) {
        return;
    }
    RECT rect = TextRect();
    DWORD color = IsUsable() ? textColor_ : disabledTextColor_;
    // A state's text color counts only if it is not 0, so a pushed button without one can still
    // take the hot or focused color.
    if ((state_ & kButtonPushed) != 0 && pushedTextColor_ != 0) {
        color = pushedTextColor_;
    } else if ((state_ & kButtonHot) != 0 && hotTextColor_ != 0) {
        color = hotTextColor_;
    } else if ((state_ & kButtonFocused) != 0 && focusedTextColor_ != 0) {
        color = focusedTextColor_;
    }
    if (!markup_) {
        CUIRender::RenderPlainText(dc, manager_, rect, text_.GetData(), color, fontIndex_, textStyle_);
        return;
    }
    if (splitLines_ && text_.FindText(L"<n>", 0) >= 0) {
        PaintSplitLines(dc, rect, color);
        return;
    }
    int linkCount = 0;
    CUIRender::RenderMarkupText(dc, manager_, rect, text_.GetData(), color, nullptr, nullptr, &linkCount, fontIndex_,
                                textStyle_, noScale_);
}

void CButtonUI::PaintSplitLines(HDC dc, const RECT& rect, DWORD color)
{
    const std::vector<CUIString> pieces = SplitAtLineTags(text_);
    const int count = static_cast<int>(pieces.size());
    // Centres a block of 18 * count - 4 pixels. In a rectangle from 0 to 60 two lines give (60 -
    // 36 + 4) / 2 = 14, so they cover 14 to 28 and 32 to 46, with 14 pixels free above and below.
    const int top = rect.top + (rect.bottom - rect.top - kSplitLinePitch * count + kSplitBlockSlack) / 2;
    for (int i = 0; i < count; ++i) {
        RECT line = {rect.left, top + kSplitLinePitch * i, rect.right, top + kSplitLinePitch * i + kSplitLineHeight};
        int linkCount = 0;
        CUIRender::RenderMarkupText(dc, manager_, line, pieces[i].GetData(), color, nullptr, nullptr, &linkCount,
                                    fontIndex_, textStyle_, noScale_);
    }
}

void CButtonUI::PaintOutline(HDC dc)
{
    CControlUI::PaintOutline(dc);
    // No refresh of the bits is needed: hot is kept by the mouse events, and ShowsFocusRing asks
    // for focus and usability itself.
    if ((state_ & kButtonHot) != 0) {
        PaintOutlineWithColor(dc, hotBorderColor_);
    }
    if (ShowsFocusRing()) {
        PaintImageRecord(dc, focusRingImage_);
    }
}

}  // namespace SkinUI
