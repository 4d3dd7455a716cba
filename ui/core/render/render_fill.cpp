/*
 * Fills rectangles with a plain colour or a two-colour gradient, either of which may be
 * translucent. Opaque fills go straight to the target DC. Translucent ones are first drawn on a
 * small or temporary surface and then laid over the target by BlendBitmap. Gradients use the
 * system function where it is available and solid bands otherwise.
 */
#include "ui/core/render/gdi_scope.h"
#include "ui/core/render/msimg32_functions.h"
#include "ui/core/render/ui_render.h"
#include "ui/core/types/ui_rect.h"

namespace SkinUI {

namespace {

constexpr DWORD kOpaque = 0xFF;

DWORD AlphaOf(DWORD color)
{
    return color >> 24;
}

// Colours here hold red in the high byte, COLORREF holds it in the low one: 0xFF112233 becomes
// 0x00332211.
COLORREF ColorRefOf(DWORD color)
{
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// AlphaBlend reads per-pixel alpha as premultiplied.
DWORD Premultiplied(DWORD color)
{
    // Half-transparent red, 0x80FF0000, becomes 0x80800000, since 255 * 128 / 255 is 128.
    const DWORD alpha = AlphaOf(color);
    DWORD result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        result |= (((color >> shift) & 0xFF) * alpha / 0xFF) << shift;
    }
    return result;
}

void FillOpaque(HDC dc, const RECT& rect, DWORD color)
{
    ::SetBkColor(dc, ColorRefOf(color));
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Bands cut from the bottom (vertical) or right edge, band 0 in the "to"
// colour; 2^n bands for the number of steps.
void FillGradientBands(HDC dc, const RECT& rect, DWORD from, DWORD to, bool vertical, int steps)
{
    // The band count is a power of two so that mixing can divide by a shift. Ten steps give shift
    // 3 and 8 bands; the range runs from 2 bands to 64.
    const int shift = steps < 4 ? 1 : steps < 8 ? 2 : steps < 16 ? 3 : steps < 32 ? 4 : steps < 64 ? 5 : 6;
    const int bands = 1 << shift;
    const int extent = vertical ? CUIRect(rect).Height() : CUIRect(rect).Width();
    for (int i = 0; i < bands; ++i) {
        CUIRect band(rect);
        if (vertical) {
            // Each edge is computed from the whole extent, so neighbouring bands share an edge and
            // rounding leaves no gap. An extent of 10 in 4 bands is cut at 0, 2, 5, 7 and 10.
            band.top = rect.bottom - extent * (i + 1) / bands;
            band.bottom = rect.bottom - extent * i / bands;
        } else {
            band.left = rect.right - extent * (i + 1) / bands;
            band.right = rect.right - extent * i / bands;
        }
        // An extent shorter than the number of bands makes some of them empty.
        if (band.top >= band.bottom || band.left >= band.right) {
            continue;
        }
        DWORD mixed = 0;
        for (int channel = 0; channel < 24; channel += 8) {
            const DWORD f = (from >> channel) & 0xFF;
            const DWORD t = (to >> channel) & 0xFF;
            // The two weights add up to the band count. With 8 bands from 0 to 255, band 4 gets
            // 255 * 4 / 8 = 127 and band 7 gets 31, so the last band still holds a little of the
            // "to" colour.
            mixed |= ((t * static_cast<DWORD>(bands - i) + f * static_cast<DWORD>(i)) >> shift) << channel;
        }
        const ScopedBrush brush(::CreateSolidBrush(ColorRefOf(mixed)));
        ::FillRect(dc, &band, brush.get());
    }
}

void FillGradientVertices(GradientFillFunction gradientFill, HDC dc, const RECT& rect, DWORD from, DWORD to,
                          bool vertical)
{
    // Vertex colours have 16 bits per channel, so the 8-bit value moves to the high byte: 0xFF
    // becomes 0xFF00.
    auto channel = [](DWORD color, int shift) { return static_cast<COLOR16>(((color >> shift) & 0xFF) << 8); };
    TRIVERTEX vertices[2] = {
        {rect.left, rect.top, channel(from, 16), channel(from, 8), channel(from, 0), 0xFF00},
        {rect.right, rect.bottom, channel(to, 16), channel(to, 8), channel(to, 0), 0xFF00},
    };
    GRADIENT_RECT gradientRect = {0, 1};
    gradientFill(dc, vertices, 2, &gradientRect, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// Ignores the alpha of both colours; the caller has to deal with translucency. The step count
// affects only the bands.
void PaintGradient(HDC dc, const RECT& rect, DWORD from, DWORD to, bool vertical, int steps)
{
    if (GradientFillFunction gradientFill = ResolvedGradientFill()) {
        FillGradientVertices(gradientFill, dc, rect, from, to, vertical);
    } else {
        FillGradientBands(dc, rect, from, to, vertical, steps);
    }
}

}  // namespace

void CUIRender::FillColor(HDC dc, const RECT& rect, DWORD color)
{
    const DWORD alpha = AlphaOf(color);
    if (alpha == 0) {
        return;
    }
    if (alpha == kOpaque) {
        FillOpaque(dc, rect, color);
        return;
    }
    const utility::ScopedMemoryDc pixelDc(::CreateCompatibleDC(dc));
    DWORD* pixel = nullptr;
    const ScopedBitmap bitmap(CreateDib32(dc, 1, 1, &pixel));
    if (!pixelDc || !bitmap) {
        return;
    }
    *pixel = Premultiplied(color);
    // Destroyed before the bitmap and the DC, so the bitmap is deselected when it is deleted.
    const SelectedObject selected(pixelDc.get(), bitmap.get());
    const CUIRect pixelRect(0, 0, 1, 1);
    // The single pixel is stretched over the whole rectangle. The constant alpha is full, so only
    // the pixel's own alpha counts.
    BlendBitmap(dc, rect, pixelDc.get(), pixelRect, BLENDFUNCTION{AC_SRC_OVER, 0, 0xFF, AC_SRC_ALPHA});
}

// A translucent gradient is composed opaquely on a surface of its own and
// blended with the mean alpha as a constant: the surface's pixels carry no
// alpha of their own (GDI bands leave it 0), so per-pixel alpha would hide it.
void CUIRender::FillGradient(HDC dc, const RECT& rect, DWORD from, DWORD to, bool vertical, int steps)
{
    // One alpha applies to the whole area, so the translucency does not run along with the
    // colours: 0 and 255 give 127 throughout. The mean reaches 255 only if both colours are
    // opaque.
    const DWORD alpha = (AlphaOf(from) + AlphaOf(to)) / 2;
    if (alpha == 0) {
        return;
    }
    if (alpha == kOpaque) {
        PaintGradient(dc, rect, from, to, vertical, steps);
        return;
    }
    CUIRect surfaceRect(rect);
    // The surface starts at (0, 0), so the gradient is drawn there and BlendBitmap puts it in its
    // real place.
    surfaceRect.MoveToOrigin();
    if (surfaceRect.Width() <= 0 || surfaceRect.Height() <= 0) {
        return;
    }
    const utility::ScopedMemoryDc surfaceDc(::CreateCompatibleDC(dc));
    const ScopedBitmap surface(::CreateCompatibleBitmap(dc, surfaceRect.Width(), surfaceRect.Height()));
    if (!surfaceDc || !surface) {
        return;
    }
    const SelectedObject selected(surfaceDc.get(), surface.get());
    PaintGradient(surfaceDc.get(), surfaceRect, from, to, vertical, steps);
    BlendBitmap(dc, rect, surfaceDc.get(), surfaceRect,
                BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0});
}

}  // namespace SkinUI
