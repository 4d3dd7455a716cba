/*
 * Strokes lines, rectangles and rounded rectangles with GDI pens. Each shape passes its drawing
 * call to WithPen, which makes the pen, selects it with a hollow brush so that interiors stay
 * unpainted, and runs the call.
 */
#include "ui/core/render/gdi_scope.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {

namespace {

// Colours arrive with red above green above blue, whereas GDI wants red in the lowest byte.
// 0x00FF8000 gives red 255, green 128, blue 0; the top byte is ignored.
ScopedPen CreatePen(int penStyle, int width, DWORD color)
{
    LOGPEN description = {};
    description.lopnStyle = static_cast<UINT>(penStyle);
    description.lopnWidth.x = width;
    description.lopnColor = RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    return ScopedPen(::CreatePenIndirect(&description));
}

// Runs `draw` with the pen (and a hollow brush for outlines) selected; a pen
// that cannot be made draws nothing rather than with whatever pen the DC holds.
template <typename Draw>
void WithPen(HDC dc, int penStyle, int width, DWORD color, Draw draw)
{
    const ScopedPen pen = CreatePen(penStyle, width, color);
    if (!pen) {
        return;
    }
    // Declared after the pen, so both selections end before the pen is destroyed. GDI cannot
    // properly delete a pen that a DC still holds.
    const SelectedObject selectedPen(dc, pen.get());
    const SelectedObject selectedBrush(dc, ::GetStockObject(HOLLOW_BRUSH));
    draw();
}

}  // namespace

void CUIRender::StrokeLine(HDC dc, const RECT& rect, int width, DWORD color, int penStyle)
{
    // The line runs from the left top corner to the right bottom one, so equal top and bottom give
    // a horizontal line. LineTo leaves out the end point itself.
    WithPen(dc, penStyle, width, color, [&] {
        ::MoveToEx(dc, rect.left, rect.top, nullptr);
        ::LineTo(dc, rect.right, rect.bottom);
    });
}

void CUIRender::StrokeRect(HDC dc, const RECT& rect, int width, DWORD color, int penStyle)
{
    // For a solid pen, whose style is 0, this yields PS_INSIDEFRAME, which keeps a wide outline
    // within the rectangle.
    WithPen(dc, penStyle | PS_INSIDEFRAME, width, color,
            [&] { ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom); });
}

void CUIRender::StrokeRoundRect(HDC dc, const RECT& rect, int width, int cornerWidth, int cornerHeight,
                                DWORD color, int penStyle)
{
    WithPen(dc, penStyle | PS_INSIDEFRAME, width, color, [&] {
        ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, cornerWidth, cornerHeight);
    });
}

}  // namespace SkinUI
