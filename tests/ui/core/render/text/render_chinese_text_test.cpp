// Chinese texts in the skin's face, which the test prefix maps to an
// installed CJK font: checked by the ink each glyph leaves.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/ui/core/support/ink_bounds.h"
#include "tests/ui/core/support/markup_canvas.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIRender;
using testing_support::InkBounds;
using testing_support::MarkupCanvas;

constexpr int kChineseCanvasWidth = 240;
constexpr int kChineseCanvasHeight = 60;
constexpr int kYaHei = 10;
constexpr int kYaHeiBold = 11;
constexpr int kSize = 20;
const wchar_t kInstallNow[] = L"\u7ACB\u5373\u5B89\u88C5";  // "install now"

class ChineseText : public ::testing::Test {
protected:
    ChineseText() : canvas_(kChineseCanvasWidth, kChineseCanvasHeight)
    {
        canvas_.manager().RegisterFont(kYaHei, L"Microsoft YaHei UI", kSize, false, false, false);
        canvas_.manager().RegisterFont(kYaHeiBold, L"Microsoft YaHei UI", kSize, true, false, false);
    }

    // The ink of each character's cell, as text, left to right.
    std::vector<std::string> GlyphPictures(int left, int top, int fontId)
    {
        std::vector<std::string> pictures;
        int x = left;
        for (const wchar_t* ch = kInstallNow; *ch != L'\0'; ++ch) {
            const wchar_t one[2] = {*ch, L'\0'};
            const int advance = canvas_.Width(one, fontId);
            std::string picture;
            for (int y = top; y < top + canvas_.LineHeight(fontId); ++y) {
                for (int cx = x; cx < x + advance; ++cx) {
                    picture += canvas_.dib().Rgb(cx, y) == 0xFFFFFF ? '.' : '#';
                }
                picture += '\n';
            }
            pictures.push_back(picture);
            x += advance;
        }
        return pictures;
    }

    static int Ink(const std::string& picture)
    {
        int count = 0;
        for (char c : picture) {
            count += c == '#' ? 1 : 0;
        }
        return count;
    }

    MarkupCanvas canvas_;
};

TEST_F(ChineseText, FormattedTextDrawsFourDistinctGlyphsOfTheCjkFont)
{
    canvas_.Markup(kInstallNow, RECT{10, 10, 230, 50}, kYaHei);
    const RECT ink = InkBounds(canvas_.dib(), MarkupCanvas::kPaper);
    // Four ideographs of a 20-pixel face: each close to a square of 20.
    EXPECT_GE(ink.right - ink.left, 4 * kSize - 8);
    EXPECT_LE(ink.right - ink.left, 4 * kSize + 4);
    EXPECT_GE(ink.bottom - ink.top, kSize - 6);
    EXPECT_LE(ink.bottom - ink.top, kSize + 2);
    EXPECT_GE(ink.left, 10);

    const std::vector<std::string> glyphs = GlyphPictures(10, 10, kYaHei);
    ASSERT_EQ(glyphs.size(), 4u);
    for (const std::string& glyph : glyphs) {
        // Strokes, not an empty cell nor a filled box.
        EXPECT_GT(Ink(glyph), 40) << glyph;
        EXPECT_LT(Ink(glyph), kSize * kSize * 2 / 3) << glyph;
    }
    // A missing glyph would be drawn as the same box four times.
    EXPECT_EQ(std::set<std::string>(glyphs.begin(), glyphs.end()).size(), 4u);
}

TEST_F(ChineseText, PlainTextAndFormattedTextLeaveTheSameInk)
{
    MarkupCanvas plain(kChineseCanvasWidth, kChineseCanvasHeight);
    plain.manager().RegisterFont(kYaHei, L"Microsoft YaHei UI", kSize, false, false, false);
    RECT rect = {10, 10, 230, 50};
    CUIRender::RenderPlainText(plain.dc(), &plain.manager(), rect, kInstallNow, 0xFF000000, kYaHei, DT_SINGLELINE);
    canvas_.Markup(kInstallNow, RECT{10, 10, 230, 50}, kYaHei);
    EXPECT_EQ(testing_support::FirstDifference(plain.dib(), canvas_.dib()), "");
    const SIZE size = CUIRender::MeasureText(plain.dc(), &plain.manager(), kInstallNow, kYaHei);
    EXPECT_EQ(size.cx, canvas_.Width(kInstallNow, kYaHei));
    EXPECT_GE(size.cx, 4 * kSize - 8);
}

TEST_F(ChineseText, ABoldTagOnTheCjkFaceDrawsHeavierStrokes)
{
    canvas_.Markup(L"<b>\u7ACB\u5373\u5B89\u88C5</b>", RECT{10, 10, 230, 50}, kYaHei);
    const std::vector<std::string> bold = GlyphPictures(10, 10, kYaHeiBold);
    MarkupCanvas regularCanvas(kChineseCanvasWidth, kChineseCanvasHeight);
    regularCanvas.manager().RegisterFont(kYaHei, L"Microsoft YaHei UI", kSize, false, false, false);
    regularCanvas.Markup(kInstallNow, RECT{10, 10, 230, 50}, kYaHei);
    const RECT all = {0, 0, kChineseCanvasWidth, kChineseCanvasHeight};
    const int regularInk = kChineseCanvasWidth * kChineseCanvasHeight - regularCanvas.dib().CountRgb(all, 0xFFFFFF);
    const int boldInk = kChineseCanvasWidth * kChineseCanvasHeight - canvas_.dib().CountRgb(all, 0xFFFFFF);
    EXPECT_GT(boldInk, regularInk * 11 / 10);
    EXPECT_EQ(std::set<std::string>(bold.begin(), bold.end()).size(), 4u);
}

TEST_F(ChineseText, WordBreakMayCutBetweenAnyTwoIdeographs)
{
    const int twoWide = canvas_.Width(L"\u7ACB\u5373", kYaHei) + 2;
    RECT measured = {0, 0, twoWide, 200};
    canvas_.Markup(L"Go \u7ACB\u5373\u5B89\u88C5", measured, kYaHei, DT_WORDBREAK | DT_CALCRECT);
    // "Go ", then two ideographs, then two more.
    EXPECT_EQ(measured.bottom, 3 * canvas_.LineHeight(kYaHei));
}

TEST_F(ChineseText, NoWrappedLineBeginsWithAComma)
{
    // The message of the box that offers the larger drive.
    const std::wstring message =
        L"\u8BE5\u76EE\u5F55\u78C1\u76D8\u7A7A\u95F4\u4E0D\u8DB3\uFF0C\u4F1A\u5F71\u54CD\u5B89\u88C5"
        L"\u6E38\u620F\u548C\u4E0B\u8F7D\u8D44\u6E90\uFF0C\u9700\u8981\u6362\u6210\u7A7A\u95F4\u66F4"
        L"\u5927\u7684D\u76D8\u5417\uFF1F";
    const size_t comma = message.find(L'\uFF0C');
    // Just too narrow for the comma: by width alone it would begin line two.
    const int width = canvas_.Width(message.substr(0, comma).c_str(), kYaHei) + 1;
    ASSERT_EQ(canvas_.Fit(message.c_str(), width, kYaHei), static_cast<int>(comma));
    MarkupCanvas wrapped(kChineseCanvasWidth, 200);
    wrapped.manager().RegisterFont(kYaHei, L"Microsoft YaHei UI", kSize, false, false, false);
    wrapped.Markup(message.c_str(), RECT{0, 0, width, 200}, kYaHei, DT_WORDBREAK);
    // The same text broken by hand before the character that precedes the comma.
    const std::wstring byHand = message.substr(0, comma - 1) + L"<n>" + message.substr(comma - 1);
    MarkupCanvas expected(kChineseCanvasWidth, 200);
    expected.manager().RegisterFont(kYaHei, L"Microsoft YaHei UI", kSize, false, false, false);
    expected.Markup(byHand.c_str(), RECT{0, 0, width, 200}, kYaHei, DT_WORDBREAK);
    EXPECT_EQ(testing_support::FirstDifference(wrapped.dib(), expected.dib()), "");
}

}  // namespace
