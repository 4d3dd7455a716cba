/*
 * Checks CUIRender::RenderPlainText and CUIRender::MeasureText against results obtained directly
 * from GDI. The drawing tests paint the same text on two canvases of equal size, one through the
 * renderer and one through DrawTextReference, and compare the bitmaps pixel by pixel. The
 * measuring tests compare sizes with the canvas's own width and font metrics. Language texts go
 * into CUIManager's shared table before the call that resolves them, and calls without text or
 * manager must leave the canvas blank.
 */
#include <gtest/gtest.h>

#include "tests/ui/core/support/ink_bounds.h"
#include "tests/ui/core/support/markup_canvas.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIRender;
using testing_support::FirstDifference;
using testing_support::InkBounds;
using testing_support::MarkupCanvas;
using testing_support::OffscreenDib;

constexpr int kPlainCanvasWidth = 200;
constexpr int kPlainCanvasHeight = 60;

// Takes the rectangle by value, so a change DrawTextW makes to it does not reach the caller. The
// -1 length makes GDI read up to the terminating null. The font stays selected afterwards, which
// is harmless only because each reference canvas is used for a single drawing.
void DrawTextReference(MarkupCanvas& canvas, const wchar_t* text, RECT rect, UINT style, DWORD rgb)
{
    SelectObject(canvas.dc(), canvas.manager().FontById(MarkupCanvas::kRegular));
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), rgb);
    DrawTextW(canvas.dc(), text, -1, &rect, style);
}

TEST(PlainText, DrawsWithDrawTextInTheColourWithoutAlphaAndNeverTakesAmpersandAsPrefix)
{
    struct Row {
        const wchar_t* text;
        DWORD color;
        UINT style;
    };
    // The three colours carry alpha 0x00, 0xFF and 0x80, yet all must come out as solid text,
    // because the reference has no alpha at all.
    const Row rows[] = {
        {L"Save & exit", 0x00FF0000, DT_SINGLELINE},
        {L"&Open", 0xFF0000FF, DT_SINGLELINE | DT_CENTER | DT_VCENTER},
        {L"Two words wrap", 0x80008000, DT_WORDBREAK},
    };
    for (const Row& row : rows) {
        MarkupCanvas actual(kPlainCanvasWidth, kPlainCanvasHeight);
        RECT rect = {10, 10, 110, 50};
        CUIRender::RenderPlainText(actual.dc(), &actual.manager(), rect, row.text, row.color, MarkupCanvas::kRegular,
                                   row.style);
        MarkupCanvas expected(kPlainCanvasWidth, kPlainCanvasHeight);
        // Row colours are 0xAARRGGBB while a COLORREF keeps red in the low byte, so the channels
        // are taken apart and rebuilt. For 0x00FF0000 the shifts give 255, 0, 0, and RGB packs
        // them as 0x000000FF, which is red to GDI.
        const DWORD rgb = RGB((row.color >> 16) & 0xFF, (row.color >> 8) & 0xFF, row.color & 0xFF);
        // Only the reference gets DT_NOPREFIX explicitly; the renderer receives the bare row style
        // and has to add the flag itself. Without it, DrawTextW would drop the ampersand of
        // "&Open" and underline the O.
        DrawTextReference(expected, row.text, RECT{10, 10, 110, 50}, row.style | DT_NOPREFIX, rgb);
        EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "");
        // Two blank canvases would also compare equal, so this makes sure that text in the
        // expected colour was really drawn.
        EXPECT_GT(actual.dib().CountRgb(RECT{0, 0, kPlainCanvasWidth, kPlainCanvasHeight}, row.color), 10);
    }
}

TEST(PlainText, CalcRectMeasuresAndDrawsNothing)
{
    MarkupCanvas canvas(kPlainCanvasWidth, kPlainCanvasHeight);
    RECT rect = {10, 10, 110, 50};
    // DT_CALCRECT turns the call into a measurement: rect is an in-out argument and comes back
    // fitted to the text instead of keeping its 100 by 40 size.
    CUIRender::RenderPlainText(canvas.dc(), &canvas.manager(), rect, L"Ab", 0xFF000000, MarkupCanvas::kRegular,
                               DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(rect.right - rect.left, canvas.Width(L"Ab"));
    EXPECT_EQ(rect.bottom - rect.top, canvas.Metrics().tmHeight);
    // A right edge of 0 means that no pixel differs from the paper colour.
    EXPECT_EQ(InkBounds(canvas.dib(), MarkupCanvas::kPaper).right, 0);
}

TEST(PlainText, LanguageKeysAreResolvedAndTheFontIsPutBack)
{
    SkinUI::CUIManager::SetLanguageText(L"plain_sample", L"Install");
    MarkupCanvas actual(kPlainCanvasWidth, kPlainCanvasHeight);
    // Taken before the call, so that the later comparison proves the renderer selected the
    // caller's font back into the device context.
    HGDIOBJ before = GetCurrentObject(actual.dc(), OBJ_FONT);
    RECT rect = {10, 10, 190, 50};
    CUIRender::RenderPlainText(actual.dc(), &actual.manager(), rect, L"@plain_sample", 0xFF000000,
                               MarkupCanvas::kRegular, DT_SINGLELINE);
    EXPECT_EQ(GetCurrentObject(actual.dc(), OBJ_FONT), before);
    MarkupCanvas expected(kPlainCanvasWidth, kPlainCanvasHeight);
    // The colour 0 is black, the same as 0xFF000000 once the alpha is dropped.
    DrawTextReference(expected, L"Install", RECT{10, 10, 190, 50}, DT_SINGLELINE | DT_NOPREFIX, 0);
    EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "");

    // An unknown key stays as it is written.
    EXPECT_EQ(CUIRender::MeasureText(actual.dc(), &actual.manager(), L"@no_such_key", MarkupCanvas::kRegular).cx,
              actual.Width(L"@no_such_key"));
}

TEST(PlainText, NothingIsDrawnWithoutTextOrManager)
{
    MarkupCanvas canvas(kPlainCanvasWidth, kPlainCanvasHeight);
    RECT rect = {10, 10, 110, 50};
    // Both calls share one canvas, so a stray pixel from either of them fails the single check at
    // the end.
    CUIRender::RenderPlainText(canvas.dc(), &canvas.manager(), rect, nullptr, 0xFF000000, 0, 0);
    CUIRender::RenderPlainText(canvas.dc(), nullptr, rect, L"Ab", 0xFF000000, 0, 0);
    EXPECT_EQ(InkBounds(canvas.dib(), MarkupCanvas::kPaper).right, 0);
}

TEST(MeasureText, GivesTheOneLineExtentInTheFontOfTheId)
{
    SkinUI::CUIManager::SetLanguageText(L"measure_sample", L"Download now");
    MarkupCanvas canvas(kPlainCanvasWidth, kPlainCanvasHeight);
    struct Row {
        const wchar_t* text;
        const wchar_t* shown;
        int fontId;
    };
    // The text with a line break still has to report the height of one line, and the key row is
    // compared with the width of its resolved text, not of the key. Regular, large and bold ids
    // show that the font follows the id.
    const Row rows[] = {
        {L"Ab", L"Ab", MarkupCanvas::kRegular},
        {L"Ab", L"Ab", MarkupCanvas::kLarge},
        {L"Two\nlines", L"Two\nlines", MarkupCanvas::kBold},
        {L"@measure_sample", L"Download now", MarkupCanvas::kRegular},
        {L"", L"", MarkupCanvas::kRegular},
    };
    for (const Row& row : rows) {
        const SIZE size = CUIRender::MeasureText(canvas.dc(), &canvas.manager(), row.text, row.fontId);
        EXPECT_EQ(size.cx, canvas.Width(row.shown, row.fontId)) << row.shown;
        // For empty text only the width is checked; its height is left open.
        if (row.shown[0] != L'\0') {
            EXPECT_EQ(size.cy, canvas.Metrics(row.fontId).tmHeight) << row.shown;
        }
    }
    // Without text or without a manager there is nothing to measure, and both members must be 0
    // rather than left unset.
    const SIZE none = CUIRender::MeasureText(canvas.dc(), &canvas.manager(), nullptr, 0);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
    const SIZE noManager = CUIRender::MeasureText(canvas.dc(), nullptr, L"Ab", 0);
    EXPECT_EQ(noManager.cx, 0);
    EXPECT_EQ(noManager.cy, 0);
}

}  // namespace
