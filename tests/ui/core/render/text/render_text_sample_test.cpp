// A sample of what formatted text looks like in a dialog, kept as a picture
// when VANTOR_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/ui/core/support/image_records.h"
#include "tests/ui/core/support/ink_bounds.h"
#include "tests/ui/core/support/markup_canvas.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIRender;
using SkinUI::CUIString;
using testing_support::InkBounds;
using testing_support::MarkupCanvas;

// The canvas size also serves the layout: the boxes below leave a margin of 12 on the left, and
// most of them the same on the right.
constexpr int kSampleWidth = 360;
constexpr int kSampleHeight = 220;
constexpr int kTitleFont = 10;

// Draws the whole dialog first and checks it afterwards by counting pixels of known colours in
// known areas, so every colour used here has to stay distinct from the others in its area.
TEST(TextSample, ADialogOfFormattedText)
{
    // A solid opaque square of 64 pixels in one colour, stored under the name that the markup's
    // image tag uses. It must be stored before the markup is drawn.
    std::vector<DWORD> dot(8 * 8, 0xFF2B7BE4);
    const std::vector<BYTE> png = testing_support::EncodePng(8, 8, dot);
    SkinUI::CUIManager::StoreSkinFile(L"sample/dot.png", png.data(), static_cast<DWORD>(png.size()));

    MarkupCanvas canvas(kSampleWidth, kSampleHeight);
    SkinUI::CUIManager& manager = canvas.manager();
    manager.RegisterFont(kTitleFont, L"Microsoft YaHei UI", 18, true, false, false);
    manager.SetSelectedColor(0xFFFFE680);
    CUIRender::FillColor(canvas.dc(), RECT{0, 0, kSampleWidth, 34}, 0xFF20203A);

    RECT title = {12, 0, kSampleWidth - 12, 34};
    CUIRender::RenderPlainText(canvas.dc(), &manager, title, L"Vantor \u7ACB\u5373\u5B89\u88C5", 0xFFFFFFFF, kTitleFont,
                               DT_SINGLELINE | DT_VCENTER);

    RECT rects[4] = {};
    CUIString texts[4];
    // Goes in as the room in rects and texts and comes back as the number of link entries filled
    // in.
    int count = 4;
    RECT body = {12, 44, kSampleWidth - 12, 150};
    canvas.Markup(L"<i sample/dot.png> By installing you accept the <a terms>User Agreement</a> and the "
                  L"<a privacy>Privacy Policy</a> of <b>Vantor</b>.<n>"
                  L"<p 6><c #D3215F>Red</c>, <c #00A000>green</c>, <u>underlined</u>, <i>italic</i> and "
                  L"<s>selected</s> words.</p>",
                  body, MarkupCanvas::kRegular, DT_WORDBREAK, 0xFF333333, rects, texts, &count);
    canvas.Markup(L"A line far too long for its box ends in an ellipsis", RECT{12, 156, 220, 176},
                  MarkupCanvas::kRegular, DT_SINGLELINE | DT_END_ELLIPSIS);
    canvas.Markup(L"<b>Centred</b> {<}escaped{>}", RECT{12, 180, kSampleWidth - 12, 210}, MarkupCanvas::kRegular,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER);

    // When the variable is unset no file is written, and the checks below run all the same.
    if (const char* folder = std::getenv("VANTOR_SHOTS_DIR")) {
        const std::string path = std::string(folder) + "\\text_sample.bmp";
        EXPECT_TRUE(canvas.dib().SaveBmp(std::wstring(path.begin(), path.end())));
    }

    // The title is white on the band; the links were found where they are drawn.
    EXPECT_GT(canvas.dib().CountRgb(RECT{12, 0, 200, 34}, 0xFFFFFF), 60);
    // Stops the test here if too few links came back, since texts[count - 1] would otherwise index
    // before the array when count is 0.
    ASSERT_GE(count, 2);
    EXPECT_EQ(texts[0], L"terms");
    // The count may exceed two, so the second link is looked up from the end rather than at index
    // 1.
    EXPECT_EQ(texts[count - 1], L"privacy");
    for (int i = 0; i < count; ++i) {
        EXPECT_GT(canvas.dib().CountRgb(rects[i], 0x0000FF), 5) << i;
    }
    // All 8 x 8 = 64 image pixels must appear unscaled and unblended at the left edge of the body
    // box.
    EXPECT_EQ(canvas.dib().CountRgb(RECT{12, 44, 20, 70}, 0x2B7BE4), 64);
    // This is the selected colour set on the manager, which fills the background behind the
    // selected word.
    EXPECT_GT(canvas.dib().CountRgb(RECT{0, 44, kSampleWidth, 150}, 0xFFE680), 50);
    // The box ends at 220, so the shortened line may pass it by one pixel at most. Only its own
    // rows are searched, because the body text above is wider.
    EXPECT_LE(InkBounds(canvas.dib(), MarkupCanvas::kPaper, RECT{0, 156, kSampleWidth, 176}).right, 221);
}

}  // namespace
