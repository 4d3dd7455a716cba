/*
 * Paints an edit box in three parts: a background picture picked by state, the text (or a tip when
 * there is none), and the outline. The picture step also refreshes the focused and disabled bits
 * in state_, while the hot bit is only read here.
 */
#include "ui/controls/edit/edit_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

// The state's own image is tried first, then its frame in the shared strip; false tells the caller
// to fall back.
bool CEditUI::PaintStateFrame(HDC dc, UIImageDrawRecord& image, int frame)
{
    if (PaintImageRecord(dc, image)) {
        return true;
    }
    if (stripImage_.attributeString.IsEmptyText()) {
        return false;
    }
    return CUIRender::PaintImageStripFrame(dc, manager_, position_, paintRect_, stripImage_, frame);
}

void CEditUI::PaintStateImage(HDC dc)
{
    state_ = HasFocus() ? (state_ | kStateFocused) : (state_ & ~kStateFocused);
    state_ = IsUsable() ? (state_ & ~kStateDisabled) : (state_ | kStateDisabled);
    bool drawn = false;
    // Disabled beats focused and focused beats hot, so a disabled box under the mouse asks for
    // frame 3, not 1.
    if (state_ & kStateDisabled) {
        drawn = PaintStateFrame(dc, disabledImage_, 3);
    } else if (state_ & kStateFocused) {
        drawn = PaintStateFrame(dc, focusedImage_, 2);
    } else if (state_ & kStateHot) {
        drawn = PaintStateFrame(dc, hotImage_, 1);
    }
    if (!drawn) {
        PaintStateFrame(dc, normalImage_, 0);
    }
}

void CEditUI::PaintTextContent(HDC dc)
{
    ResolveDefaultTextColors();
    RECT rect = TextRect();
    const UINT style = textStyle_ | DT_SINGLELINE;
    if (text_.IsEmptyText()) {
        if (!emptyTipText_.IsEmptyText()) {
            CUIRender::RenderPlainText(dc, manager_, rect, emptyTipText_.GetData(), tipColor_, fontIndex_, style);
        }
        return;
    }
    CUIString shown;
    if (password_) {
        // One passwordChar_ per character step, so "abc" is drawn as three mask characters.
        for (const wchar_t* p = text_.GetData(); *p != L'\0'; p = CharNextW(p)) {
            shown += passwordChar_;
        }
    } else {
        shown = text_;
    }
    const DWORD color = IsUsable() ? textColor_ : disabledTextColor_;
    CUIRender::RenderPlainText(dc, manager_, rect, shown.GetData(), color, fontIndex_, style);
}

void CEditUI::PaintOutline(HDC dc)
{
    CControlUI::PaintOutline(dc);
    if (state_ & kStateHot) {
        PaintOutlineWithColor(dc, hoverBorderColor_);
    }
}

}  // namespace SkinUI
