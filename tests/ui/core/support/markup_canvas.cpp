/*
 * Draws formatted text through the render engine and plain text through GDI onto the same DIB, and
 * measures text with the same fonts, so that results can be compared. The constructor registers
 * the fonts under the FontId numbers by which the other methods ask the manager for them. Each GDI
 * helper selects its font into the shared DC and puts the previous one back before it returns.
 */
#include "tests/ui/core/support/markup_canvas.h"

#include "ui/core/render/ui_render.h"

namespace testing_support {

MarkupCanvas::MarkupCanvas(int width, int height) : dib_(width, height, kPaper)
{
    manager_.RegisterFont(kRegular, L"Tahoma", kSize, false, false, false);
    manager_.RegisterFont(kBold, L"Tahoma", kSize, true, false, false);
    manager_.RegisterFont(kUnderline, L"Tahoma", kSize, false, true, false);
    manager_.RegisterFont(kItalic, L"Tahoma", kSize, false, false, true);
    manager_.RegisterFont(kLarge, L"Tahoma", kSize * 2, false, false, false);
}

void MarkupCanvas::Markup(const wchar_t* text, RECT& rect, int fontId, UINT style, DWORD color, RECT* linkRects,
                          SkinUI::CUIString* linkTexts, int* linkCount)
{
    SkinUI::CUIRender::RenderMarkupText(dc(), &manager_, rect, text, color, linkRects, linkTexts, linkCount, fontId,
                                        style, false);
}

void MarkupCanvas::Markup(const wchar_t* text, const RECT& rect, int fontId, UINT style, DWORD color)
{
    // The copy takes whatever change the renderer makes, so the caller's rectangle stays as it
    // was. It must not be const: a const copy would select this same overload again and recurse
    // without end.
    RECT copy = rect;
    Markup(text, copy, fontId, style, color);
}

void MarkupCanvas::TextAt(const wchar_t* text, int x, int y, int fontId, DWORD color)
{
    HGDIOBJ previous = SelectObject(dc(), manager_.FontById(fontId));
    SetBkMode(dc(), TRANSPARENT);
    // A COLORREF keeps red in the lowest byte, unlike 0xAARRGGBB: 0xFF102030 becomes 0x00302010.
    // The colour and background mode stay set in the DC; only the font is restored.
    SetTextColor(dc(), RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
    TextOutW(dc(), x, y, text, static_cast<int>(wcslen(text)));
    SelectObject(dc(), previous);
}

TEXTMETRICW MarkupCanvas::Metrics(int fontId)
{
    HGDIOBJ previous = SelectObject(dc(), manager_.FontById(fontId));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc(), &metrics);
    SelectObject(dc(), previous);
    return metrics;
}

int MarkupCanvas::LineHeight(int fontId)
{
    const TEXTMETRICW metrics = Metrics(fontId);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

int MarkupCanvas::Width(const wchar_t* text, int fontId)
{
    HGDIOBJ previous = SelectObject(dc(), manager_.FontById(fontId));
    SIZE size = {};
    GetTextExtentPoint32W(dc(), text, static_cast<int>(wcslen(text)), &size);
    SelectObject(dc(), previous);
    return size.cx;
}

int MarkupCanvas::Fit(const wchar_t* text, int extent, int fontId)
{
    HGDIOBJ previous = SelectObject(dc(), manager_.FontById(fontId));
    int fit = 0;
    SIZE size = {};
    // GDI stores the number of characters that fit in fit; the null argument declines the list of
    // running widths.
    GetTextExtentExPointW(dc(), text, static_cast<int>(wcslen(text)), extent, &fit, nullptr, &size);
    SelectObject(dc(), previous);
    return fit;
}

}  // namespace testing_support
