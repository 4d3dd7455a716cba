// Formatted text laid out in its rectangle: wrapping, ellipsis, measuring,
// alignment, links and the fonts it makes on the way.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/core/support/ink_bounds.h"
#include "tests/ui/core/support/markup_canvas.h"
#include "tests/ui/core/support/test_host_window.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/render/text/markup_font_variants.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIRender;
using SkinUI::CUIString;
using SkinUI::MarkupFontVariants;
using testing_support::FirstDifference;
using testing_support::InkBounds;
using testing_support::MarkupCanvas;

// Large enough for the usual area of 10, 10 to 310, 110, which leaves a margin of 10 pixels on
// each side where stray ink would show up in a comparison.
constexpr int kWidth = 320;
constexpr int kHeight = 120;

TEST(MarkupLayout, WordBreakCarriesTheWordThatDoesNotFitToTheNextLine)
{
    MarkupCanvas probe(kWidth, kHeight);
    // The 4 spare pixels let "Hello world" fit while "again" still has to move. The blank between
    // them belongs to neither expected piece, so the second line must start exactly at the left
    // edge.
    const int lineWidth = probe.Width(L"Hello world") + 4;
    const RECT area = {10, 10, 10 + lineWidth, 110};

    MarkupCanvas actual(kWidth, kHeight);
    actual.Markup(L"Hello world again", area, 0, DT_WORDBREAK);
    MarkupCanvas expected(kWidth, kHeight);
    expected.TextAt(L"Hello world", 10, 10);
    expected.TextAt(L"again", 10, 10 + expected.LineHeight());
    EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "");
}

// Without DT_WORDBREAK the cut falls between characters, not at blanks. The expected picture is
// therefore built from the two halves of the string, split at the index that Fit reports.
TEST(MarkupLayout, WithoutWordBreakALongRunIsCutWhereItStopsFitting)
{
    MarkupCanvas actual(kWidth, kHeight);
    const wchar_t* text = L"Hello world again";
    const int lineWidth = actual.Width(L"Hello wor") + 3;
    const int fit = actual.Fit(text, lineWidth);
    // These bounds allow a fit of 9 to 11 characters, which puts the cut in or right after "world"
    // and not at the blank before it.
    ASSERT_GT(fit, 8);
    ASSERT_LT(fit, 12);
    actual.Markup(text, RECT{10, 10, 10 + lineWidth, 110});

    const std::wstring whole(text);
    MarkupCanvas expected(kWidth, kHeight);
    // Formatted text is clipped to its rectangle, so the reference needs the same clip, or a glyph
    // reaching over the right edge would count as a difference.
    IntersectClipRect(expected.dc(), 10, 10, 10 + lineWidth, 110);
    expected.TextAt(whole.substr(0, fit).c_str(), 10, 10);
    expected.TextAt(whole.substr(fit).c_str(), 10, 10 + expected.LineHeight());
    EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "");
}

TEST(MarkupLayout, EndEllipsisShortensTheRunAndEndsTheSingleLine)
{
    MarkupCanvas actual(kWidth, kHeight);
    const wchar_t* text = L"Hello world again";
    const int lineWidth = actual.Width(L"Hello wo");
    const RECT area = {10, 10, 10 + lineWidth, 40};
    const int fit = actual.Fit(text, lineWidth);
    actual.Markup(text, area, 0, DT_SINGLELINE | DT_END_ELLIPSIS);

    // The ellipsis takes the place of the last two characters that would have fitted. With a fit
    // of 8, "Hello wo" becomes "Hello " followed by the three dots.
    const std::wstring shown = std::wstring(text).substr(0, fit - 2);
    MarkupCanvas expected(kWidth, kHeight);
    IntersectClipRect(expected.dc(), area.left, area.top, area.right, area.bottom);
    expected.TextAt(shown.c_str(), 10, 10);
    expected.TextAt(L"...", 10 + expected.Width(shown.c_str()), 10);
    EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "");

    // Measured, the shortened line reaches the right edge.
    RECT measured = area;
    actual.Markup(text, measured, 0, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(measured.right, area.right);
    // The rectangle came in with a bottom of 40; measuring replaces that by the top plus one line.
    EXPECT_EQ(measured.bottom, 10 + actual.LineHeight());
}

TEST(MarkupLayout, MeasuringDrawsNothingAndGivesTheTextsExtent)
{
    struct Row {
        const wchar_t* markup;
        UINT style;
        // A line feed and an n tag each add a line, so "Ab\nCd<n>Ef" has three. DT_SINGLELINE
        // ignores the line feed and leaves one.
        int lines;
    };
    const Row rows[] = {
        {L"Ab<b>Cd</b>", 0, 1},
        {L"Ab\nCd<n>Ef", 0, 3},
        {L"Ab\nCd", DT_SINGLELINE, 1},
        {L"Ab<a x>Cd</a>", DT_WORDBREAK, 1},
    };
    for (const Row& row : rows) {
        MarkupCanvas canvas(kWidth, kHeight);
        RECT rect = {5, 7, 305, 60};
        canvas.Markup(row.markup, rect, 0, row.style | DT_CALCRECT);
        // InkBounds gives a right edge of 0 when it finds no ink, which is how the tests here
        // recognise an empty canvas.
        EXPECT_EQ(InkBounds(canvas.dib(), MarkupCanvas::kPaper).right, 0) << row.markup;
        EXPECT_EQ(rect.left, 5);
        EXPECT_EQ(rect.top, 7);
        EXPECT_EQ(rect.bottom, 7 + row.lines * canvas.LineHeight()) << row.markup;

        // The width is the widest line's, as drawing shows it.
        canvas.Markup(row.markup, RECT{5, 7, 305, 110}, 0, row.style);
        // Measuring adds up advance widths, while ink may end a little before or after the last
        // advance. That is why one pixel is allowed on one side and two on the other.
        EXPECT_GE(rect.right, InkBounds(canvas.dib(), MarkupCanvas::kPaper).right - 1) << row.markup;
        EXPECT_LE(rect.right, InkBounds(canvas.dib(), MarkupCanvas::kPaper).right + 2) << row.markup;
    }
    MarkupCanvas canvas(kWidth, kHeight);
    RECT rect = {5, 7, 305, 60};
    canvas.Markup(L"Ab<b>Cd</b>", rect, 0, DT_CALCRECT);
    // Each run is measured in its own font, so the total is the regular width of "Ab" plus the
    // bold width of "Cd", counted from the left edge at 5.
    EXPECT_EQ(rect.right, 5 + canvas.Width(L"Ab") + canvas.Width(L"Cd", MarkupCanvas::kBold));
    // Never wider than the rectangle: the cut line ends where its last
    // whole character does.
    RECT narrow = {0, 0, 20, 60};
    canvas.Markup(L"Along line of text", narrow, 0, DT_CALCRECT | DT_SINGLELINE);
    const int fit = canvas.Fit(L"Along line of text", 20);
    // With a fit of 0 the next check would only compare against the width of an empty string.
    ASSERT_GT(fit, 0);
    EXPECT_EQ(narrow.right, canvas.Width(std::wstring(L"Along line of text").substr(0, fit).c_str()));
    EXPECT_LE(narrow.right, 20);
}

TEST(MarkupLayout, BlockAndLineAlignment)
{
    // The expected positions are computed from measured widths, so the rows do not depend on the
    // exact metrics of the installed font. The area is 300 wide and 100 high: a text 20 wide would
    // be centred at 10 + 280 / 2 = 150.
    MarkupCanvas probe(kWidth, kHeight);
    const int ab = probe.Width(L"Ab");
    const int abcd = probe.Width(L"Abcd");
    const int line = probe.LineHeight();
    const RECT area = {10, 10, 310, 110};
    // The vectors expected and lines run in parallel: entry i of one is the start of entry i of
    // the other. Horizontal alignment is worked out for each line on its own, so two lines of
    // different width get different left edges.
    struct Row {
        const char* name;
        const wchar_t* markup;
        UINT style;
        std::vector<POINT> expected;  // where each line's text starts
        std::vector<const wchar_t*> lines;
    };
    const Row rows[] = {
        {"single line centred both ways", L"Ab", DT_SINGLELINE | DT_CENTER | DT_VCENTER,
         {{10 + (300 - ab) / 2, 10 + (100 - line) / 2}}, {L"Ab"}},
        {"single line right and bottom", L"Ab", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {{310 - ab, 110 - line}},
         {L"Ab"}},
        {"each line centred", L"Ab\nAbcd", DT_CENTER,
         {{10 + (300 - ab) / 2, 10}, {10 + (300 - abcd) / 2, 10 + line}}, {L"Ab", L"Abcd"}},
        {"each line right", L"Ab\nAbcd", DT_RIGHT, {{310 - ab, 10}, {310 - abcd, 10 + line}}, {L"Ab", L"Abcd"}},
    };
    for (const Row& row : rows) {
        MarkupCanvas actual(kWidth, kHeight);
        actual.Markup(row.markup, area, 0, row.style);
        MarkupCanvas expected(kWidth, kHeight);
        for (size_t i = 0; i < row.lines.size(); ++i) {
            expected.TextAt(row.lines[i], row.expected[i].x, row.expected[i].y);
        }
        EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "") << row.name;
    }
}

TEST(MarkupLayout, LinesBelowTheRectangleAreNotDrawn)
{
    MarkupCanvas canvas(kWidth, kHeight);
    const int line = canvas.LineHeight();
    // The rectangle has room for one line and 2 pixels more. The second line starts inside it, so
    // the check is that nothing passes the bottom edge.
    canvas.Markup(L"Ab\nCd\nEf", RECT{10, 10, 310, 10 + line + 2});
    EXPECT_EQ(InkBounds(canvas.dib(), MarkupCanvas::kPaper, RECT{0, 10 + line + 2, kWidth, kHeight}).right, 0);
    // Without this check, a call that drew nothing at all would pass too.
    EXPECT_NE(InkBounds(canvas.dib(), MarkupCanvas::kPaper).right, 0);
}

TEST(MarkupLayout, LinksAreReportedPiecePerLineWithTheirTexts)
{
    MarkupCanvas canvas(kWidth, kHeight);
    const int line = canvas.LineHeight();
    RECT rects[4] = {};
    CUIString texts[4];
    // Goes in as the number of entries that both arrays can hold and comes back as the number of
    // link pieces recorded.
    int count = 4;
    RECT area = {10, 10, 310, 110};
    canvas.Markup(L"Go <a one>Ab</a> or <a two>Cd</a>", area, 0, 0, MarkupCanvas::kInk, rects, texts, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(texts[0], L"one");
    EXPECT_EQ(texts[1], L"two");
    const int abLeft = 10 + canvas.Width(L"Go ");
    EXPECT_EQ(rects[0].left, abLeft);
    // Link text is drawn underlined, so its width has to be measured with the underlined font,
    // while the text before it uses the regular one.
    EXPECT_EQ(rects[0].right, abLeft + canvas.Width(L"Ab", MarkupCanvas::kUnderline));
    EXPECT_EQ(rects[0].top, 10);
    EXPECT_EQ(rects[0].bottom, 10 + line);
    EXPECT_GT(rects[1].left, rects[0].right);
    // The link text is drawn in the link colour, the rest in the default one.
    EXPECT_GT(canvas.dib().CountRgb(rects[0], 0x0000FF), 10);
    EXPECT_EQ(canvas.dib().CountRgb(RECT{10, 10, abLeft, 10 + line}, 0x0000FF), 0);
}

TEST(MarkupLayout, ALinkOverTwoLinesGivesTwoPiecesOfTheSameText)
{
    MarkupCanvas canvas(kWidth, kHeight);
    const int line = canvas.LineHeight();
    // Measured wholly in the underlined font with 4 pixels to spare: wide enough for "Go aaa bbb",
    // too narrow for "ccc" as well. The link therefore breaks before its last word.
    const int lineWidth = canvas.Width(L"Go aaa bbb", MarkupCanvas::kUnderline) + 4;
    const RECT area = {10, 10, 10 + lineWidth, 110};
    RECT rects[3] = {};
    CUIString texts[3];
    int count = 3;
    RECT drawn = area;
    canvas.Markup(L"Go <a next>aaa bbb ccc</a> end", drawn, 0, DT_WORDBREAK, MarkupCanvas::kInk, rects, texts, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(texts[0], L"next");
    EXPECT_EQ(texts[1], L"next");
    EXPECT_EQ(rects[0].top, 10);
    EXPECT_EQ(rects[0].left, 10 + canvas.Width(L"Go "));
    EXPECT_EQ(rects[1].top, 10 + line);
    EXPECT_EQ(rects[1].bottom, 10 + 2 * line);
    EXPECT_EQ(rects[1].left, 10);
    // The second piece covers "ccc" only. The blank at the break is not carried over, and " end"
    // lies outside the link.
    EXPECT_EQ(rects[1].right, 10 + canvas.Width(L"ccc", MarkupCanvas::kUnderline));
    EXPECT_GT(canvas.dib().CountRgb(rects[1], 0x0000FF), 5);

    // With room for one piece only, the rest is laid out but not recorded.
    MarkupCanvas small(kWidth, kHeight);
    RECT one[1] = {};
    CUIString oneText[1];
    int capacity = 1;
    // The rectangle is set back to the full area, so that both calls start from the same input and
    // their pictures can be compared.
    drawn = area;
    small.Markup(L"Go <a next>aaa bbb ccc</a> end", drawn, 0, DT_WORDBREAK, MarkupCanvas::kInk, one, oneText,
                 &capacity);
    EXPECT_EQ(capacity, 1);
    EXPECT_EQ(one[0].top, 10);
    // The small arrays limit only what is reported; both lines of the link must still be drawn
    // exactly as before.
    EXPECT_EQ(FirstDifference(small.dib(), canvas.dib()), "");
}

TEST(MarkupLayout, TheLinkUnderTheMouseTakesTheHoverColour)
{
    testing_support::TestHostWindow host(200, 100, false);
    auto* root = new SkinUI::CControlUI;
    host.manager().AttachRoot(root);
    MarkupCanvas canvas(kWidth, kHeight);
    RECT rects[2] = {};
    CUIString texts[2];
    int count = 2;
    RECT area = {10, 10, 310, 110};
    const wchar_t* text = L"<a one>Ab</a> <a two>Cd</a>";
    // This first pass exists to learn where the links lie, since the mouse message below needs a
    // point on the second one.
    canvas.Markup(text, area, 0, 0, MarkupCanvas::kInk, rects, texts, &count);
    ASSERT_EQ(count, 2);

    LRESULT result = 0;
    // The move has to reach the manager before it draws, because the hover colour depends on where
    // that manager last saw the mouse. Two pixels in from the corner is just inside the second
    // link.
    host.manager().HandleWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rects[1].left + 2, rects[1].top + 2), result);
    SkinUI::CUIManager& manager = host.manager();
    // The mouse was aimed with rectangles from the other canvas. The host's manager needs a
    // matching font 0, or the links could lie elsewhere in this drawing and the point could miss.
    manager.RegisterFont(0, L"Tahoma", MarkupCanvas::kSize, false, false, false);
    testing_support::OffscreenDib dib(kWidth, kHeight, MarkupCanvas::kPaper);
    area = RECT{10, 10, 310, 110};
    // The rectangles, texts and count of the first pass are handed in again, with the count still
    // at 2.
    CUIRender::RenderMarkupText(dib.dc(), &manager, area, text, MarkupCanvas::kInk, rects, texts, &count, 0, 0, false);
    EXPECT_GT(dib.CountRgb(rects[0], 0x0000FF), 10);
    // The hover colour belongs to the one link under the mouse; its neighbour on the same line
    // must keep the normal link blue.
    EXPECT_EQ(dib.CountRgb(rects[0], 0xD3215F), 0);
    EXPECT_GT(dib.CountRgb(rects[1], 0xD3215F), 10);
    EXPECT_EQ(dib.CountRgb(rects[1], 0x0000FF), 0);
}

TEST(MarkupLayout, StyleVariantsAreMadeOnceWithIdsFromTheirOwnCounter)
{
    EXPECT_GE(MarkupFontVariants::PeekNextFontId(), MarkupFontVariants::kFirstVariantFontId);
    MarkupCanvas canvas(kWidth, kHeight);
    canvas.manager().RegisterFont(7, L"Tahoma", 13, false, false, false);
    // The counter is not tied to one canvas, so other drawing in the same process may already have
    // moved it. The test therefore works with differences from this value and not with fixed ids.
    const int first = MarkupFontVariants::PeekNextFontId();
    canvas.Markup(L"<b>Ab</b>", RECT{10, 10, 310, 110}, 7);
    ASSERT_EQ(MarkupFontVariants::PeekNextFontId(), first + 1);
    // The variant is registered with the manager under the id that the counter showed before the
    // call, so it can be fetched by that id.
    HFONT bold = canvas.manager().FontById(first);
    const SkinUI::UIFontRecord* record = canvas.manager().FontRecordByHandle(bold);
    EXPECT_EQ(record->faceName, L"Tahoma");
    EXPECT_EQ(record->size, 13);
    EXPECT_TRUE(record->bold);
    EXPECT_FALSE(record->underline || record->italic);

    // The next bold tag on that font finds it; bold on bold keeps the font.
    canvas.Markup(L"<b>Ab</b><f 7><b>Cd</b></f>", RECT{10, 10, 310, 110}, 7);
    canvas.Markup(L"<b>Ab</b>", RECT{10, 10, 310, 110}, MarkupCanvas::kBold);
    EXPECT_EQ(MarkupFontVariants::PeekNextFontId(), first + 1);
    // Styles add up: underline on that bold font is one more variant.
    canvas.Markup(L"<b><u>Ab</u></b>", RECT{10, 10, 310, 110}, 7);
    EXPECT_EQ(MarkupFontVariants::PeekNextFontId(), first + 2);
    // The b tag finds the variant already made and only the u tag needs a new one, so the font
    // with both styles has the id first + 1.
    const SkinUI::UIFontRecord* both = canvas.manager().FontRecordByHandle(canvas.manager().FontById(first + 1));
    EXPECT_TRUE(both->bold && both->underline);
    EXPECT_EQ(both->size, 13);
}

TEST(MarkupLayout, LanguageKeysAreResolvedFirst)
{
    // The stored text itself holds markup. The key has to be replaced before tags are read, or the
    // brackets would appear as plain text.
    SkinUI::CUIManager::SetLanguageText(L"markup_sample", L"<b>Ab</b>");
    MarkupCanvas actual(kWidth, kHeight);
    actual.Markup(L"@markup_sample", RECT{10, 10, 310, 110});
    MarkupCanvas expected(kWidth, kHeight);
    expected.TextAt(L"Ab", 10, 10, MarkupCanvas::kBold);
    EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "");
}

TEST(MarkupLayout, NothingHappensWithoutTextManagerOrRoom)
{
    MarkupCanvas canvas(kWidth, kHeight);
    RECT rects[1] = {};
    CUIString texts[1];
    int count = 1;
    RECT area = {10, 10, 310, 110};
    // Three calls that must leave everything alone: no text, no manager, and a rectangle of zero
    // width.
    CUIRender::RenderMarkupText(canvas.dc(), &canvas.manager(), area, nullptr, 0, rects, texts, &count, 0, 0, false);
    CUIRender::RenderMarkupText(canvas.dc(), nullptr, area, L"<a x>Ab</a>", 0, rects, texts, &count, 0, 0, false);
    RECT empty = {10, 10, 10, 110};
    CUIRender::RenderMarkupText(canvas.dc(), &canvas.manager(), empty, L"<a x>Ab</a>", 0, rects, texts, &count, 0,
                                DT_CALCRECT, false);
    // The count keeps the capacity it was given and is not set to 0, so after such a call it does
    // not tell how many links were found. The untouched text entry shows that none was recorded.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(texts[0].IsEmptyText());
    EXPECT_EQ(empty.right, 10);
    EXPECT_EQ(InkBounds(canvas.dib(), MarkupCanvas::kPaper).right, 0);
}

TEST(MarkupLayout, TheCallersFontAndClipAreBackAfterwards)
{
    MarkupCanvas canvas(kWidth, kHeight);
    HGDIOBJ before = GetCurrentObject(canvas.dc(), OBJ_FONT);
    // Both tags are left open on purpose: the caller's font must come back even when no closing
    // tag takes the pushed fonts off.
    canvas.Markup(L"<b>Ab<f 4>Cd", RECT{10, 10, 60, 40});
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), before);
    RECT clip = {};
    // A simple region as large as the canvas shows that the clip to the 50 by 30 rectangle is gone
    // again.
    EXPECT_EQ(GetClipBox(canvas.dc(), &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, kWidth);
    EXPECT_EQ(clip.bottom, kHeight);
}

}  // namespace
