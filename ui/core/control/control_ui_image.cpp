/*
 * Loads and draws a control's background image through one draw record, which holds the attribute
 * string and the image found for it.
 */
#include "ui/core/control/control_ui.h"

#include "ui/core/render/ui_render.h"

namespace SkinUI {

void CControlUI::SetBackImage(const wchar_t* imageAttribute)
{
    // The same string is skipped only once its image is present, so a failed load can be tried
    // again.
    if (backImage_.attributeString == imageAttribute && backImage_.image != nullptr) {
        return;
    }
    backImage_.Reset();
    backImage_.noScale = noScale_;
    backImage_.attributeString = imageAttribute;
    if (!backImage_.attributeString.IsEmptyText()) {
        // The call has no dc to draw on; it comes before the size step, which reads the record's
        // image.
        PaintImageRecord(nullptr, backImage_);
    }
    // A floating control with neither fixed size set takes the image's own width and height.
    if (floating_ && fixedCx_ == 0 && fixedCy_ == 0 && backImage_.image != nullptr) {
        fixedCx_ = backImage_.image->width;
        fixedCy_ = backImage_.image->height;
    }
    RequestRepaint();
}

void CControlUI::PaintBackImage(HDC dc)
{
    // An empty image string draws nothing, so the renderer is not asked.
    if (backColor_ != 0 || backImage_.attributeString.IsEmptyText()) {
        return;
    }
    PaintImageRecord(dc, backImage_);
}

bool CControlUI::PaintImageRecord(HDC dc, UIImageDrawRecord& record)
{
    return CUIRender::PaintImageSpec(dc, manager_, position_, paintRect_, record);
}

}  // namespace SkinUI
