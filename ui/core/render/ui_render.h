#pragma once

#include <windows.h>

#include "ui/core/render/ui_image_record.h"
#include "ui/core/types/ui_string_or_id.h"

namespace SkinUI {

class CUIManager;

// Static drawing operations on a GDI device context. Colours are ARGB (alpha
// in bits 24-31, red 16-23, green 8-15, blue 0-7); an alpha of 0 means no
// colour to the fill operations, and pens and solid fills ignore alpha.
class CUIRender {
public:
    CUIRender() = delete;

    // Alpha 0 draws nothing, 0xFF fills opaquely, any other alpha blends the
    // colour over the rectangle.
    static void FillColor(HDC dc, const RECT& rect, DWORD color);
    // The alpha of the gradient is the mean of the two alphas; `steps` sets
    // the number of bands when GradientFill is missing.
    static void FillGradient(HDC dc, const RECT& rect, DWORD from, DWORD to, bool vertical, int steps);

    // A line from (left, top) to (right, bottom).
    static void StrokeLine(HDC dc, const RECT& rect, int width, DWORD color, int penStyle);
    // Outlines drawn inside the rectangle: the pen style is OR-ed with
    // PS_INSIDEFRAME.
    static void StrokeRect(HDC dc, const RECT& rect, int width, DWORD color, int penStyle);
    static void StrokeRoundRect(HDC dc, const RECT& rect, int width, int cornerWidth, int cornerHeight,
                                DWORD color, int penStyle);

    // Hue, saturation and lightness of 180, 100, 100 leave the colour as it is.
    static DWORD ShiftColorHsl(DWORD color, short hue, short saturation, short lightness);
    // Rewrites the pixels of a colour-adjustable image from its kept copy,
    // shifted when enabled and unchanged otherwise. Images without bitmap,
    // pixels or kept copy are left alone.
    static void ShiftImageHsl(bool enable, UIImageRecord* image, short hue, short saturation, short lightness);

    // A 32-bit bottom-up DIB section; null on failure.
    static HBITMAP CreateDib32(HDC dc, int width, int height, DWORD** pixels);

    // AlphaBlend where msimg32 has it, AlphaBlendFallback otherwise. Sources
    // with per-pixel alpha (AC_SRC_ALPHA) are premultiplied.
    static bool BlendBitmap(HDC destination, const RECT& destinationRect, HDC source, const RECT& sourceRect,
                            BLENDFUNCTION blend);
    // The framework's own AlphaBlend: the same parameters and, for
    // premultiplied sources, the same result up to rounding (channels are
    // truncated). False when a DC or bitmap cannot be created.
    static bool AlphaBlendFallback(HDC destination, int destinationX, int destinationY, int destinationWidth,
                                   int destinationHeight, HDC source, int sourceX, int sourceY, int sourceWidth,
                                   int sourceHeight, BLENDFUNCTION blend);

    // ---- Images ----
    // The image renderer is linked only into programs that draw images: the
    // three are weak, and callers treat a missing renderer as an image that
    // cannot be loaded (ImageRendererLinked).
    static bool ImageRendererLinked() { return &CUIRender::PaintImageSpec != nullptr; }
    // A file name or resource id (with a resource type) loaded as a
    // premultiplied 32-bit DIB; null when it cannot be loaded.
    static UIImageRecord* LoadImageRecord(CUIStringOrId source, const wchar_t* resourceType, DWORD maskColor,
                                          bool noScale, int cornerRadius) __attribute__((weak));
    // Deletes the bitmap and the kept pixels; with deleteRecord also the
    // record itself.
    static void FreeImageRecord(UIImageRecord* record, bool deleteRecord) __attribute__((weak));
    // Resolves an image attribute string once and draws it placed in the
    // item rectangle, clipped to the dirty one; a null DC only resolves and
    // loads. False for an empty string, a failed earlier attempt or a failed
    // load.
    static bool PaintImageSpec(HDC dc, CUIManager* manager, const RECT& item, const RECT& dirty,
                               UIImageDrawRecord& record) __attribute__((weak));

private:
    static void ColorToHsl(DWORD color, float& hue, float& saturation, float& lightness);
    static DWORD HslToColor(DWORD alpha, float hue, float saturation, float lightness);
};

}  // namespace SkinUI
