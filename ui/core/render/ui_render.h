#pragma once

#include <windows.h>

#include "ui/core/render/ui_image_record.h"
#include "ui/core/types/ui_string_or_id.h"

namespace SkinUI {

class CUIManager;
class CControlUI;
class CUIString;
struct UIImageRecord;
struct UIImageDrawRecord;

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

    // Decodes a skin image (by name, or by resource name and type; type
    // "*COLOR*" makes a 1 x 1 image of the ARGB colour in the name) into a
    // premultiplied top-down DIB, display-scaled unless `noScale`, with
    // rounded corners when `cornerRadius` is not 0. Null on any failure.
    static UIImageRecord* LoadImageRecord(const wchar_t* name, const wchar_t* resourceType, DWORD maskColor,
                                          bool noScale, int cornerRadius);
    // Deletes the bitmap and the kept copy and, with `deleteRecord`, the record.
    static void FreeImageRecord(UIImageRecord* record, bool deleteRecord);
    // Fades the alpha of RGBA pixels outside four corner circles of `radius`
    // over `edgeWidth` pixels.
    static void RoundImageCorners(BYTE* rgba, int width, int height, int radius, int edgeWidth);

    // Parses (once) the image attribute string of `record`, loads its image
    // through the manager and draws it into `item` when a DC is given.
    static bool PaintImageSpec(HDC dc, CUIManager* manager, const RECT& item, const RECT& dirty,
                               UIImageDrawRecord& record);
    // The same for a strip of four equal frames side by side; draws frame
    // `frameIndex` (0-3).
    static bool PaintImageStripFrame(HDC dc, CUIManager* manager, const RECT& item, const RECT& dirty,
                                     UIImageDrawRecord& record, int frameIndex);
    // Nine-grid drawing of `source` of the bitmap into `destination`: corners
    // unscaled, edges stretched along their length, the centre stretched or
    // tiled (or left out with `hole`). Blended, with `fade` as constant alpha,
    // when the image has alpha or fade is below 255.
    static bool BlitImage(HDC dc, HBITMAP bitmap, const RECT& destination, const RECT& dirty, const RECT& source,
                          const RECT& corners, bool hasAlpha, BYTE fade, bool hole, bool xTiled, bool yTiled);

    // ---- Text ----
    // DrawTextW with the style plus DT_NOPREFIX in the manager's font `fontId`
    // and the colour (alpha dropped), on a transparent background. A text of
    // '@' and a key is replaced by the language text of the key first.
    static void RenderPlainText(HDC dc, CUIManager* manager, RECT& rect, const wchar_t* text, DWORD color,
                                int fontId, UINT style);
    // The single-line extent of the text in font `fontId`; 0 x 0 without text
    // or manager.
    static SIZE MeasureText(HDC dc, CUIManager* manager, const wchar_t* text, int fontId);
    // Text with inline tags for fonts, colours, links, images, paragraphs and
    // positions. `linkRects` and `linkTexts` (the caller's, either may be
    // null) hold `*linkCount` entries: on entry the links of the previous
    // call, for hover, on return the link pieces found. With DT_CALCRECT
    // nothing is drawn and `rect` receives the text's extent.
    static void RenderMarkupText(HDC dc, CUIManager* manager, RECT& rect, const wchar_t* text, DWORD defaultColor,
                                 RECT* linkRects, CUIString* linkTexts, int* linkCount, int fontId, UINT style,
                                 bool noScale);

    // A 32-bit bitmap of the window's content in `rect`: the offscreen picture
    // when no stop control is given and the window is not layered, otherwise
    // the root painted afresh up to `stopControl`; then filled with `overlay`
    // when its alpha is not 0. Null without manager. The caller owns it.
    static HBITMAP RenderControlToBitmap(CUIManager* manager, const RECT& rect, CControlUI* stopControl,
                                         DWORD overlay);

private:
    static void ColorToHsl(DWORD color, float& hue, float& saturation, float& lightness);
    static DWORD HslToColor(DWORD alpha, float hue, float saturation, float lightness);
};

}  // namespace SkinUI
