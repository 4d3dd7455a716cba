/*
 * Blends one bitmap area over another, scaling it to the destination size. BlendBitmap passes the
 * work to the system function when there is one and otherwise to AlphaBlendFallback. The fallback
 * copies source and destination into two surfaces of equal size, mixes them pixel by pixel in
 * memory and copies the result back.
 */
#include "ui/core/render/gdi_scope.h"
#include "ui/core/render/msimg32_functions.h"
#include "ui/core/render/ui_render.h"
#include "ui/core/types/ui_rect.h"

namespace SkinUI {

namespace {

// One pixel of a premultiplied blend: the source scaled by the constant
// alpha, over the destination weighted by what the source leaves uncovered.
// A source without per-pixel alpha counts as opaque. Channels, alpha
// included, are truncated.
DWORD MixColors(DWORD source, DWORD destination, DWORD constantAlpha, bool sourceHasAlpha)
{
    const DWORD sourceAlpha = sourceHasAlpha ? source >> 24 : 0xFF;
    // With source alpha 128 and constant alpha 128, 128 * 128 / 255 gives 64, so 191 of 255
    // remains for the destination. A source channel of 128 then adds 64 to a white destination's
    // 191, which makes 255.
    const DWORD uncovered = 0xFF - sourceAlpha * constantAlpha / 0xFF;
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD s = (source >> shift) & 0xFF;
        const DWORD d = (destination >> shift) & 0xFF;
        const DWORD channel = s * constantAlpha / 0xFF + d * uncovered / 0xFF;
        // The cap matters for sources that are not premultiplied: a channel of 255 with alpha 128
        // over white gives 255 + 127 = 382, which would spill into the next channel.
        result |= (channel > 0xFF ? 0xFF : channel) << shift;
    }
    return result;
}

// A memory DC holding a 32-bit DIB the size of the destination.
struct PixelSurface {
    utility::ScopedMemoryDc dc;
    ScopedBitmap bitmap;
    DWORD* pixels = nullptr;

    // Succeeds only if both the DC and the bitmap exist. The bitmap is not selected here; the
    // caller does that and has to undo it before the surface is destroyed.
    bool Create(HDC compatible, int width, int height)
    {
        dc.reset(::CreateCompatibleDC(compatible));
        bitmap.reset(CUIRender::CreateDib32(compatible, width, height, &pixels));
        return dc && bitmap;
    }
};

}  // namespace

bool CUIRender::BlendBitmap(HDC destination, const RECT& destinationRect, HDC source, const RECT& sourceRect,
                            BLENDFUNCTION blend)
{
    const CUIRect to(destinationRect);
    const CUIRect from(sourceRect);
    if (AlphaBlendFunction alphaBlend = ResolvedAlphaBlend()) {
        return alphaBlend(destination, to.left, to.top, to.Width(), to.Height(), source, from.left, from.top,
                          from.Width(), from.Height(), blend) != FALSE;
    }
    return AlphaBlendFallback(destination, to.left, to.top, to.Width(), to.Height(), source, from.left, from.top,
                              from.Width(), from.Height(), blend);
}

bool CUIRender::AlphaBlendFallback(HDC destination, int destinationX, int destinationY, int destinationWidth,
                                   int destinationHeight, HDC source, int sourceX, int sourceY, int sourceWidth,
                                   int sourceHeight, BLENDFUNCTION blend)
{
    // Empty or mirrored areas are refused here, so the pixel count below is positive.
    if (destinationWidth <= 0 || destinationHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
        return false;
    }
    PixelSurface sourceCopy;
    PixelSurface destinationCopy;
    // Both surfaces have the destination's size because the source is stretched before mixing. One
    // index therefore addresses the same spot in both.
    if (!sourceCopy.Create(destination, destinationWidth, destinationHeight) ||
        !destinationCopy.Create(destination, destinationWidth, destinationHeight)) {
        return false;
    }
    // Declared after the surfaces and so destroyed before them: the bitmaps leave their DCs before
    // they are deleted, as GDI requires.
    const SelectedObject sourceSelected(sourceCopy.dc.get(), sourceCopy.bitmap.get());
    const SelectedObject destinationSelected(destinationCopy.dc.get(), destinationCopy.bitmap.get());
    // Plain pixel replication keeps the alpha byte that the blend reads.
    ::SetStretchBltMode(sourceCopy.dc.get(), COLORONCOLOR);
    ::StretchBlt(sourceCopy.dc.get(), 0, 0, destinationWidth, destinationHeight, source, sourceX, sourceY,
                 sourceWidth, sourceHeight, SRCCOPY);
    ::BitBlt(destinationCopy.dc.get(), 0, 0, destinationWidth, destinationHeight, destination, destinationX,
             destinationY, SRCCOPY);
    ::GdiFlush();

    const bool sourceHasAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    const size_t count = static_cast<size_t>(destinationWidth) * static_cast<size_t>(destinationHeight);
    // Rows of 32-bit pixels have no padding, so the whole surface can be walked as one array. The
    // flush above makes sure that GDI has finished drawing before the pixels are read.
    for (size_t i = 0; i < count; ++i) {
        destinationCopy.pixels[i] =
            MixColors(sourceCopy.pixels[i], destinationCopy.pixels[i], blend.SourceConstantAlpha, sourceHasAlpha);
    }
    ::BitBlt(destination, destinationX, destinationY, destinationWidth, destinationHeight, destinationCopy.dc.get(),
             0, 0, SRCCOPY);
    return true;
}

}  // namespace SkinUI
