/*
 * Paints an image described by an attribute string into an item's rectangle. The first paint
 * parses the string, loads the image and stores the outcome in the draw record; later paints reuse
 * it, and a failed attempt is remembered too. Drawing then clamps the stored rectangles to the
 * image and the item before handing them to BlitImage. The strip variant shares all this but picks
 * its source rectangle anew on each call.
 */
#include <algorithm>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/image_attributes.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

namespace {

// Four zeros stand for a rectangle that was not given. One with no area but a non-zero coordinate
// still counts as given.
bool IsEmptyRect(const RECT& rect)
{
    return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

// Parses the record's string once and looks its image up; false when the
// string is empty, an earlier attempt failed, or the image cannot be loaded.
bool ResolveImage(CUIManager* manager, UIImageDrawRecord& record, bool strip)
{
    if (record.image != nullptr) {
        return true;
    }
    if (record.parseAttempted) {
        return false;
    }
    // Set before anything can fail, so that a missing image costs one load attempt and not one per
    // paint.
    record.parseAttempted = true;
    if (record.attributeString.IsEmptyText()) {
        return false;
    }
    const ImageAttributes attributes = ParseImageAttributes(record.attributeString, !strip);
    record.imageName = attributes.name;
    record.destination = attributes.destination;
    record.source = attributes.source;
    record.corners = attributes.corners;
    record.fade = attributes.fade;
    record.hole = attributes.hole;
    record.xTiled = attributes.xTiled;
    record.yTiled = attributes.yTiled;
    const wchar_t* type = attributes.typeGiven && !attributes.resourceType.IsEmptyText()
                              ? attributes.resourceType.GetData()
                              : nullptr;
    const bool noScale = strip ? false : record.noScale;
    // Rounding applies only to images without a type attribute.
    const int radius = attributes.typeGiven ? 0 : attributes.cornerRadius;
    record.image = manager->LookupImage(record.imageName.GetData(), type, attributes.maskColor,
                                        attributes.adjustableColor, noScale, radius);
    if (record.image == nullptr) {
        return false;
    }
    // A strip is always loaded display-scaled, so its rectangles follow.
    if (CUIManager::IsScalingEnabled() && !noScale) {
        record.source = CUIManager::ScaleRect(record.source);
        record.destination = CUIManager::ScaleRect(record.destination);
        record.corners = CUIManager::ScaleRect(record.corners);
    }
    // Filled in after the scaling above, because the image's width and height are already those of
    // the loaded bitmap and must not be scaled a second time.
    if (IsEmptyRect(record.source)) {
        record.source = RECT{0, 0, record.image->width, record.image->height};
    }
    return true;
}

void DrawImage(HDC dc, const RECT& item, const RECT& dirty, UIImageDrawRecord& record)
{
    RECT source = record.source;
    // A source reaching past the bitmap is cut back to its real size.
    source.right = std::min<LONG>(source.right, record.image->width);
    source.bottom = std::min<LONG>(source.bottom, record.image->height);
    RECT destination = item;
    if (!IsEmptyRect(record.destination)) {
        // The stored destination is relative to the item and may not run past its right or bottom
        // edge. With an item from 100 to 150, a destination from 10 to 80 becomes 110 to 150.
        destination = RECT{item.left + record.destination.left, item.top + record.destination.top,
                           std::min<LONG>(item.right, item.left + record.destination.right),
                           std::min<LONG>(item.bottom, item.top + record.destination.bottom)};
    }
    RECT visible;
    // The intersections only decide whether there is anything to draw; BlitImage receives the full
    // destination together with the dirty rectangle.
    if (!::IntersectRect(&visible, &destination, &item) || !::IntersectRect(&visible, &destination, &dirty)) {
        return;
    }
    CUIRender::BlitImage(dc, record.image->bitmap, destination, dirty, source, record.corners,
                         record.image->hasAlpha, record.fade, record.hole, record.xTiled, record.yTiled);
}

}  // namespace

// False means only that the image could not be resolved. With a null dc the image is still parsed
// and loaded, so a caller can prepare or test it without drawing.
bool CUIRender::PaintImageSpec(HDC dc, CUIManager* manager, const RECT& item, const RECT& dirty,
                               UIImageDrawRecord& record)
{
    if (manager == nullptr) {
        return true;
    }
    if (!ResolveImage(manager, record, false)) {
        return false;
    }
    if (dc != nullptr) {
        DrawImage(dc, item, dirty, record);
    }
    return true;
}

bool CUIRender::PaintImageStripFrame(HDC dc, CUIManager* manager, const RECT& item, const RECT& dirty,
                                     UIImageDrawRecord& record, int frameIndex)
{
    if (manager == nullptr) {
        return true;
    }
    if (!ResolveImage(manager, record, true)) {
        return false;
    }
    const int width = record.image->width;
    // A strip holds four frames side by side, numbered 0 to 3. Multiplying before dividing leaves
    // no gaps when the width is not a multiple of four: 42 pixels split at 10, 21 and 31.
    record.source = RECT{frameIndex * width / 4, 0, (frameIndex + 1) * width / 4, record.image->height};
    if (dc != nullptr) {
        DrawImage(dc, item, dirty, record);
    }
    return true;
}

}  // namespace SkinUI
