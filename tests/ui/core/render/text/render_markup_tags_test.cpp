// Every formatted-text tag, each drawn next to the plain GDI text (or the
// simpler markup) that must give the very same pixels.
#include <gtest/gtest.h>

#include <functional>

#include "tests/ui/core/support/image_records.h"
#include "tests/ui/core/support/ink_bounds.h"
#include "tests/ui/core/support/markup_canvas.h"
#include "ui/core/render/ui_render.h"

namespace {

using testing_support::FirstDifference;
using testing_support::InkBounds;
using testing_support::MarkupCanvas;

constexpr int kTagsCanvasWidth = 420;
constexpr int kTagsCanvasHeight = 130;
// Starts at 10, 10 and not at the origin, so that positions counted from the area and positions
// counted from the canvas give different results.
constexpr RECT kArea = {10, 10, 410, 120};

// One case of a table: the markup to draw, and a function that puts the expected picture on a
// fresh canvas by simpler means. The name appears in failure messages.
struct Equivalence {
    const char* name;
    const wchar_t* markup;
    int fontId;
    UINT style;
    std::function<void(MarkupCanvas&)> reference;
};

// Draws markup and reference on two canvases of equal size and compares them pixel by pixel. On a
// difference, both pictures are printed under the row's name.
void ExpectSamePixels(const Equivalence& row)
{
    MarkupCanvas actual(kTagsCanvasWidth, kTagsCanvasHeight);
    actual.Markup(row.markup, kArea, row.fontId, row.style);
    MarkupCanvas expected(kTagsCanvasWidth, kTagsCanvasHeight);
    // The markup is clipped to its rectangle; so is its reference.
    IntersectClipRect(expected.dc(), kArea.left, kArea.top, kArea.right, kArea.bottom);
    row.reference(expected);
    SelectClipRgn(expected.dc(), nullptr);
    // Two blank canvases are equal, so a reference that drew nothing would let broken markup pass
    // unnoticed.
    EXPECT_NE(InkBounds(expected.dib(), MarkupCanvas::kPaper).right, 0) << row.name << ": the reference drew nothing";
    EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "") << row.name << "\n"
                                                                  << actual.dib().Picture(MarkupCanvas::kInk)
                                                                  << expected.dib().Picture(MarkupCanvas::kInk);
}

// The same markup drawn plainly, as the reference of a row.
std::function<void(MarkupCanvas&)> Same(const wchar_t* markup, int fontId = MarkupCanvas::kRegular,
                                        RECT area = kArea)
{
    // Captured by value, because the function runs after this one has returned. Only the pointer
    // to the text is copied, so the text has to outlive the row, as a string literal does.
    return [=](MarkupCanvas& canvas) { canvas.Markup(markup, area, fontId); };
}

// Reference for text in one font and one colour, drawn in a single run at the area's top left
// corner.
std::function<void(MarkupCanvas&)> Text(const wchar_t* text, int fontId = MarkupCanvas::kRegular,
                                        DWORD color = MarkupCanvas::kInk)
{
    return [=](MarkupCanvas& canvas) { canvas.TextAt(text, kArea.left, kArea.top, fontId, color); };
}

TEST(MarkupTags, PlainTextIsDrawnLikeTextOutAtTheRectanglesCorner)
{
    ExpectSamePixels({"plain", L"Ab & cd", MarkupCanvas::kRegular, 0, Text(L"Ab & cd")});
    // A second font size shows that the text starts at the top of the area whatever the line
    // height.
    ExpectSamePixels({"large", L"Ab & cd", MarkupCanvas::kLarge, 0, Text(L"Ab & cd", MarkupCanvas::kLarge)});
}

TEST(MarkupTags, EveryTagDrawsLikeItsPlainEquivalent)
{
    const DWORD kLinkBlue = 0xFF0000FF;
    const Equivalence rows[] = {
        {"bold, angle brackets", L"<b>Ab</b>", 0, 0, Text(L"Ab", MarkupCanvas::kBold)},
        {"bold, braces", L"{b}Ab{/b}", 0, 0, Text(L"Ab", MarkupCanvas::kBold)},
        {"bold, mixed brackets", L"<b}Ab{/b>", 0, 0, Text(L"Ab", MarkupCanvas::kBold)},
        {"underline", L"<u>Ab</u>", 0, 0, Text(L"Ab", MarkupCanvas::kUnderline)},
        {"italic", L"<i>Ab</i>", 0, 0, Text(L"Ab", MarkupCanvas::kItalic)},
        {"font by id", L"<f 1>Ab</f>", 0, 0, Text(L"Ab", MarkupCanvas::kBold)},
        {"font by face", L"<f Tahoma 16 Bold>Ab</f>", 0, 0, Text(L"Ab", MarkupCanvas::kBold)},
        {"link", L"<a go>Ab</a>", 0, 0, Text(L"Ab", MarkupCanvas::kUnderline, kLinkBlue)},
        {"colour", L"<c #00A000>Ab</c>", 0, 0, Text(L"Ab", 0, 0xFF00A000)},
        {"colour with blanks", L"<c  # 00A000>Ab", 0, 0, Text(L"Ab", 0, 0xFF00A000)},
        {"line break tag", L"Ab<n>Cd", 0, 0, Same(L"Ab\nCd")},
        {"single line ignores breaks", L"Ab<n>Cd\nEf", 0, DT_SINGLELINE, Same(L"AbCdEf")},
        {"x moves right", L"<x 30>Ab", 0, 0, Same(L"Ab", 0, RECT{40, 10, 410, 120})},
        {"h is a client column", L"Ab<h 100>Cd", 0, 0,
         [](MarkupCanvas& canvas) {
             canvas.TextAt(L"Ab", 10, 10);
             // Column 100 is taken as given: neither the area's left edge of 10 nor the width of
             // "Ab" is added.
             canvas.TextAt(L"Cd", 100, 10);
         }},
        {"z is a client column", L"<z 150>Cd", 0, 0, Same(L"Cd", 0, RECT{150, 10, 410, 120})},
        {"raw text", L"<r><b>Ab</r>Cd", 0, 0, Text(L"<b>AbCd")},
        {"raw keeps escapes", L"<r><{>x</r>", 0, 0, Text(L"<{>x")},
        {"unknown letter skipped", L"<q whatever>Ab<w>", 0, 0, Text(L"Ab")},
        {"bracket that is no tag", L"a < b {C} <B> <1> {", 0, 0, Text(L"a < b {C} <B> <1> {")},
        {"tag cut short", L"Ab<b", 0, 0, Text(L"Ab<b")},
        {"tag without closing bracket", L"Ab<b Cd", 0, 0, Text(L"Ab")},
        {"nested styles", L"<b><u>Ab</u>Cd</b>Ef", 0, 0,
         [](MarkupCanvas& canvas) {
             RECT area = kArea;
             // The f tag asks for bold and underline in one step, so this checks that two nested
             // tags end up with the same font. "Cd" must fall back to bold alone and "Ef" to the
             // regular font.
             canvas.Markup(L"<f Tahoma 16 bold underline>Ab</f><f 1>Cd</f>Ef", area);
         }},
        {"y sets the line height", L"<y 40>Ab", 0, 0,
         [](MarkupCanvas& canvas) { canvas.TextAt(L"Ab", 10, 10 + 40 - canvas.LineHeight()); }},
        {"paragraph spacing", L"<p 12>Ab", 0, 0, [](MarkupCanvas& canvas) { canvas.TextAt(L"Ab", 10, 22); }},
        {"paragraph starts a line", L"Ab<p 5>Cd", 0, 0,
         [](MarkupCanvas& canvas) {
             canvas.TextAt(L"Ab", 10, 10);
             // In the middle of a line the p tag first ends that line and then adds its 5 pixels.
             // At the start of the text, as in the row above, it adds only the spacing.
             canvas.TextAt(L"Cd", 10, 10 + canvas.LineHeight() + 5);
         }},
        {"line feed", L"Ab\r\nCd", 0, 0,
         [](MarkupCanvas& canvas) {
             canvas.TextAt(L"Ab", 10, 10);
             // The carriage return leaves no mark and no second break: the pair moves down by one
             // line.
             canvas.TextAt(L"Cd", 10, 10 + canvas.LineHeight());
         }},
    };
    for (const Equivalence& row : rows) {
        ExpectSamePixels(row);
    }
}

TEST(MarkupTags, EscapesDrawTheBracketsTheyStandFor)
{
    const Equivalence rows[] = {
        {"open brace", L"<{>b<}>", 0, 0, Text(L"{b}")},
        {"angles", L"{<}b{>}", 0, 0, Text(L"<b>")},
        // Text around an escape is drawn in runs of its own.
        {"inside text", L"x<{>y", 0, 0,
         [](MarkupCanvas& canvas) {
             canvas.TextAt(L"x", 10, 10);
             canvas.TextAt(L"{", 10 + canvas.Width(L"x"), 10);
             // Each run starts where the measured widths of the runs before it end, so the three
             // are placed separately and not as one string.
             canvas.TextAt(L"y", 10 + canvas.Width(L"x") + canvas.Width(L"{"), 10);
         }},
    };
    for (const Equivalence& row : rows) {
        ExpectSamePixels(row);
    }
}

TEST(MarkupTags, ColourTagsAreFullThirtyTwoBitValuesAndDrawWithoutTheirAlpha)
{
    struct Row {
        const wchar_t* markup;
        // Red, green and blue only, as the canvas holds no alpha to compare: "80FF0000" must leave
        // plain red, FF0000.
        DWORD ink;
    };
    // An alpha of 0x80 or more is a colour like any other, not white.
    const Row rows[] = {
        {L"<c 0000FF>Ab</c>", 0x0000FF},
        {L"<c FF0000FF>Ab</c>", 0x0000FF},
        {L"<c #80FF0000>Ab</c>", 0xFF0000},
        {L"<c #7F00A000>Ab</c>", 0x00A000},
    };
    for (const Row& row : rows) {
        MarkupCanvas canvas(kTagsCanvasWidth, kTagsCanvasHeight);
        canvas.Markup(row.markup, kArea);
        const RECT all = {0, 0, kTagsCanvasWidth, kTagsCanvasHeight};
        EXPECT_GT(canvas.dib().CountRgb(all, row.ink), 10) << row.markup;
        EXPECT_EQ(canvas.dib().CountRgb(all, 0x000000), 0) << row.markup;
    }

    // After the closing tag the default colour is back.
    MarkupCanvas canvas(kTagsCanvasWidth, kTagsCanvasHeight);
    canvas.Markup(L"<c 0000FF>AAAA</c>BBBB", kArea, 0, 0, 0xFF00A000);
    // The width of the coloured run divides the canvas in two, so each half can be searched for
    // the colour that must not be there. The default is green here, to tell it from the blue of
    // the tag.
    const int split = kArea.left + canvas.Width(L"AAAA");
    EXPECT_GT(canvas.dib().CountRgb(RECT{0, 0, split, kTagsCanvasHeight}, 0x0000FF), 10);
    EXPECT_EQ(canvas.dib().CountRgb(RECT{split, 0, kTagsCanvasWidth, kTagsCanvasHeight}, 0x0000FF), 0);
    EXPECT_GT(canvas.dib().CountRgb(RECT{split, 0, kTagsCanvasWidth, kTagsCanvasHeight}, 0x00A000), 10);
}

TEST(MarkupTags, ATextColourOfTheDarkThemePutsHAndZAtTheirFixedColumns)
{
    const DWORD kDarkThemeText = 0xFF17171A;
    MarkupCanvas actual(kTagsCanvasWidth, kTagsCanvasHeight);
    // With this text colour the arguments of h and z have no effect. Both tags say 20, yet the
    // texts must land at columns 322 and 214, the second one to the left of the first.
    actual.Markup(L"<h 20>Ab<z 20>Cd", kArea, 0, 0, kDarkThemeText);
    MarkupCanvas expected(kTagsCanvasWidth, kTagsCanvasHeight);
    expected.TextAt(L"Ab", 322, 10, 0, kDarkThemeText);
    expected.TextAt(L"Cd", 214, 10, 0, kDarkThemeText);
    EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "");
}

TEST(MarkupTags, ClosingTagsNeverPopAFontTheyDidNotPush)
{
    // Each kind of tag keeps account of its own pushes. A closing tag without a matching push is
    // ignored, which keeps the font handed in by the caller at the bottom.
    const Equivalence rows[] = {
        // The caller's font stays whatever closes.
        {"stray closing tags", L"</b></i></u></f></a>Ab", MarkupCanvas::kBold, 0, Text(L"Ab", MarkupCanvas::kBold)},
        // An image tag pushes nothing, so its closing tag keeps the bold font.
        {"image tag closed", L"<b>Ab<i missing.png></i>Cd</b>", 0, 0, Text(L"AbCd", MarkupCanvas::kBold)},
        // A closing tag takes off the font its own kind pushed; the font in
        // use stays until the tag that pushed it closes.
        {"crossed tags", L"<b><u>Ab</b>Cd</u>Ef", 0, 0,
         [](MarkupCanvas& canvas) {
             RECT area = kArea;
             // After the closing b the font in use is still the one that u pushed, bold and
             // underlined, so "Cd" looks like "Ab". Closing u then takes that font off, and "Ef"
             // is regular, as the b push is already gone.
             canvas.Markup(L"<f Tahoma 16 bold underline>AbCd</f>Ef", area);
         }},
    };
    for (const Equivalence& row : rows) {
        ExpectSamePixels(row);
    }
}

TEST(MarkupTags, SelectionDrawsOnTheSelectedColour)
{
    MarkupCanvas canvas(kTagsCanvasWidth, kTagsCanvasHeight);
    // The selection background comes from the manager and not from the tag, so it has to be set
    // before drawing.
    canvas.manager().SetSelectedColor(0xFFBAE4FF);
    // The last s tag is never closed; its selection runs on to the end of the text.
    canvas.Markup(L"<s>AAAA</s>BBBB<s>CC", kArea);
    const int split = kArea.left + canvas.Width(L"AAAA");
    const int second = split + canvas.Width(L"BBBB");
    const int lineBottom = kArea.top + canvas.LineHeight();
    EXPECT_GT(canvas.dib().CountRgb(RECT{kArea.left, kArea.top, split, lineBottom}, 0xBAE4FF), 100);
    // The stretch between the two selections is searched over the full canvas height, so that a
    // background reaching too far to either side is caught.
    EXPECT_EQ(canvas.dib().CountRgb(RECT{split, 0, second, kTagsCanvasHeight}, 0xBAE4FF), 0);
    EXPECT_GT(canvas.dib().CountRgb(RECT{second, kArea.top, kTagsCanvasWidth, lineBottom}, 0xBAE4FF), 20);
}

TEST(MarkupTags, VerticalAlignmentPlacesTextInATallLine)
{
    struct Row {
        const wchar_t* markup;
        int expectedTop;  // of the small text's cell, relative to the line
    };
    MarkupCanvas probe(kTagsCanvasWidth, kTagsCanvasHeight);
    // The large font decides the height of the line, and the small text is placed within it. If
    // the line were 30 high and the small text 20, top would give 0, center 5 and bottom 10.
    // Without a v tag the text goes to the bottom.
    const int tall = probe.LineHeight(MarkupCanvas::kLarge);
    const int small = probe.LineHeight();
    const TEXTMETRICW metrics = probe.Metrics();
    const Row rows[] = {
        {L"<v top>Ab</v><f 4>Big</f>", 0},
        {L"<v center>Ab</v><f 4>Big</f>", (tall - metrics.tmHeight) / 2},
        {L"<v bottom>Ab</v><f 4>Big</f>", tall - small},
        {L"Ab<f 4>Big</f>", tall - small},
    };
    for (const Row& row : rows) {
        MarkupCanvas actual(kTagsCanvasWidth, kTagsCanvasHeight);
        actual.Markup(row.markup, kArea);
        MarkupCanvas expected(kTagsCanvasWidth, kTagsCanvasHeight);
        expected.TextAt(L"Ab", 10, 10 + row.expectedTop);
        // The large text fills the line's height, so it starts at the top of the area in every
        // row.
        expected.TextAt(L"Big", 10 + expected.Width(L"Ab"), 10, MarkupCanvas::kLarge);
        EXPECT_EQ(FirstDifference(actual.dib(), expected.dib()), "") << row.markup;
    }
}

// Puts a small picture under the name that the markup uses, so the image tags find it without a
// file on disk.
class MarkupImages : public ::testing::Test {
protected:
    static constexpr DWORD kRed = 0xFFFF0000;
    static constexpr DWORD kGreen = 0xFF00FF00;

    void SetUp() override
    {
        // Two frames of 3 x 4 side by side: red, then green.
        std::vector<DWORD> pixels;
        // Pixels go in row by row, 6 to a row: columns 0 to 2 are red and 3 to 5 are green. With
        // two frames each is 6 / 2 = 3 wide.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                pixels.push_back(x < 3 ? kRed : kGreen);
            }
        }
        const std::vector<BYTE> png = testing_support::EncodePng(6, 4, pixels);
        // A fatal failure here keeps the test body from running, so a failed encoding is not
        // mistaken for a drawing error.
        ASSERT_FALSE(png.empty());
        SkinUI::CUIManager::StoreSkinFile(L"markup/strip.png", png.data(), static_cast<DWORD>(png.size()));
    }
};

TEST_F(MarkupImages, AnInlineImageShowsOneFrameOnTheLinesBottom)
{
    struct Row {
        const wchar_t* markup;
        DWORD frame;
        int width;
    };
    const Row rows[] = {
        {L"Ab<i markup/strip.png 2 1>Cd", kGreen, 3},
        {L"Ab<i markup/strip.png 2 7>Cd", kRed, 3},  // a frame out of range shows the first
        {L"Ab<i markup/strip.png>Cd", kRed, 6},     // one frame: the whole image
        {L"Ab<i file='markup/strip.png' 2 1>Cd", kGreen, 3},
    };
    for (const Row& row : rows) {
        MarkupCanvas canvas(kTagsCanvasWidth, kTagsCanvasHeight);
        canvas.Markup(row.markup, kArea);
        const int left = kArea.left + canvas.Width(L"Ab");
        const int bottom = kArea.top + canvas.LineHeight();
        // The image stands on the bottom of the line. This covers its first 3 columns and 4 rows,
        // so 3 * 4 = 12 pixels must have the frame's colour, also when the whole 6 pixel strip is
        // shown.
        const RECT image = {left, bottom - 4, left + 3, bottom};
        EXPECT_EQ(canvas.dib().CountRgb(image, row.frame), 12) << row.markup;
        // The topmost ink in the image's columns must be the image's own first row, so nothing may
        // be drawn above it.
        EXPECT_EQ(InkBounds(canvas.dib(), MarkupCanvas::kPaper, RECT{left, 0, left + row.width, kTagsCanvasHeight}).top,
                  bottom - 4)
            << row.markup;

        // The text after it moves on by the frame's width.
        MarkupCanvas expected(kTagsCanvasWidth, kTagsCanvasHeight);
        expected.TextAt(L"Ab", 10, 10);
        expected.TextAt(L"Cd", left + row.width, 10);
        // The image was checked above. Copying its pixels into the reference leaves only the text
        // on both sides to be compared.
        for (int y = bottom - 4; y < bottom; ++y) {
            for (int x = left; x < left + row.width; ++x) {
                expected.dib().SetPixel(x, y, canvas.dib().Pixel(x, y));
            }
        }
        EXPECT_EQ(FirstDifference(canvas.dib(), expected.dib()), "") << row.markup;
    }
}

TEST_F(MarkupImages, AnImageThatDoesNotFitStartsTheNextLine)
{
    MarkupCanvas canvas(kTagsCanvasWidth, kTagsCanvasHeight);
    const int textWidth = canvas.Width(L"Abcd");
    // Two pixels remain after the text, fewer than the 6 that the whole image needs.
    const RECT narrow = {10, 10, 10 + textWidth + 2, 120};
    canvas.Markup(L"Abcd<i markup/strip.png>", narrow);
    // The second line holds nothing but an image 4 pixels high, yet it is still as high as a line
    // of text, and the image stands on its bottom.
    const int secondLineBottom = 10 + 2 * canvas.LineHeight();
    EXPECT_EQ(canvas.dib().CountRgb(RECT{10, secondLineBottom - 4, 13, secondLineBottom}, kRed), 12);
}

TEST_F(MarkupImages, AMissingImageDrawsNothingAndTakesNoRoom)
{
    // The reference draws "AbCd" as one run, so even a single pixel kept free for the missing
    // image would show as a difference.
    ExpectSamePixels({"missing image", L"Ab<i markup/none.png 2 1>Cd", 0, 0, Text(L"AbCd")});
}

}  // namespace
