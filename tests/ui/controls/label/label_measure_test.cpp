/*
 * Checks the size a label reports for an available space, covering fixed sizes, single and wrapped
 * lines, width limits and text changes. The fixture puts labels into a host and takes its expected
 * font height and text width from the same manager, so the numbers follow the installed font
 * instead of being hard-coded. A last test measures a label that belongs to no host.
 */
#include <gtest/gtest.h>

#include "support/control_host.h"
#include "ui/controls/label/label_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

using controls_testing::ControlHost;
using SkinUI::CLabelUI;

namespace {

class LabelMeasure : public ::testing::Test {
protected:
    CLabelUI* NewLabel(const wchar_t* attributes)
    {
        // These bounds are only a placeholder: the expected sizes come from the attributes, the
        // text and the space passed to MeasureSize.
        auto* label = host_.Add(new CLabelUI, RECT{0, 0, 10, 10});
        label->ApplyAttributeString(attributes);
        return label;
    }
    // Record -1 matches the font index of a label that was given no font attribute, as here.
    int FontHeight() { return host_.manager().FontRecordById(-1)->metrics.tmHeight; }
    int TextWidth(const wchar_t* text)
    {
        // DT_CALCRECT makes the call measure instead of draw and write the text's extent back into
        // the rectangle, so the generous starting width does not affect the result.
        RECT rect = {0, 0, 9999, 100};
        SkinUI::CUIRender::RenderPlainText(host_.manager().DeviceContext(), &host_.manager(), rect, text, 0, -1,
                                           DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
        return rect.right - rect.left;
    }

    ControlHost host_;
};

TEST_F(LabelMeasure, FixedWidthAndHeightAreReturnedUnmeasured)
{
    CLabelUI* label = NewLabel(L"width=\"120\" height=\"30\" text=\"a long text that would be wider\"");
    const SIZE size = label->MeasureSize(SIZE{500, 500});
    EXPECT_EQ(size.cx, 120);
    EXPECT_EQ(size.cy, 30);
}

TEST_F(LabelMeasure, EmptySingleLineIsPaddingAndFontHeightPlusEight)
{
    CLabelUI* label = NewLabel(L"textpadding=\"1,2,3,4\"");
    const SIZE size = label->MeasureSize(SIZE{500, 500});
    EXPECT_EQ(size.cx, 1 + 3);
    EXPECT_EQ(size.cy, 2 + 4 + FontHeight() + 8);
}

TEST_F(LabelMeasure, SingleLineWidthIsTheTextsPlusPadding)
{
    CLabelUI* label = NewLabel(L"text=\"Install now\" textpadding=\"5,0,7,0\" align=\"center\"");
    const int expected = TextWidth(L"Install now") + 12;
    // Guards the helper: if it measured nothing, expected would be 12 and a label reporting only
    // its padding would pass.
    EXPECT_GT(expected, 12);
    EXPECT_EQ(label->MeasureSize(SIZE{500, 500}).cx, expected);
    // A single line ignores the available size.
    EXPECT_EQ(label->MeasureSize(SIZE{10, 10}).cx, expected);
}

TEST_F(LabelMeasure, MultiLineWithFixedHeightStillReportsItsTextHeight)
{
    CLabelUI* label = NewLabel(L"multiline=\"true\" height=\"5\" textpadding=\"0,3,0,4\" "
                               L"text=\"one two three four five six seven eight nine ten\"");
    const SIZE wide = label->MeasureSize(SIZE{2000, 100});
    const SIZE narrow = label->MeasureSize(SIZE{60, 100});
    EXPECT_EQ(wide.cx, 2000);
    // The padding alone is 3 + 4 = 7, so anything above that must include text height; the fixed
    // height of 5 is not what comes back.
    EXPECT_GT(wide.cy, 7);
    EXPECT_NE(wide.cy, 5);
    EXPECT_GT(narrow.cy, wide.cy) << "the narrow width wraps onto more lines";
}

// The limits also apply to a fixed width, so 30 is raised to 80. A maximum of 0 means no limit,
// and the last label, with the same text as the capped one, proves that text is really wider than
// 40.
TEST_F(LabelMeasure, WidthBounds)
{
    CLabelUI* raised = NewLabel(L"width=\"30\" minwidthex=\"80\"");
    EXPECT_EQ(raised->MeasureSize(SIZE{500, 500}).cx, 80);
    CLabelUI* capped = NewLabel(L"text=\"a rather long label text\" maxwidthex=\"40\"");
    EXPECT_EQ(capped->MeasureSize(SIZE{500, 500}).cx, 40);
    CLabelUI* unbounded = NewLabel(L"text=\"a rather long label text\" maxwidthex=\"0\"");
    EXPECT_GT(unbounded->MeasureSize(SIZE{500, 500}).cx, 40);
}

TEST_F(LabelMeasure, ChangingTheTextMeasuresAgain)
{
    CLabelUI* label = NewLabel(L"text=\"ab\"");
    const LONG before = label->MeasureSize(SIZE{500, 500}).cx;
    label->SetDisplayText(L"abcdefghij");
    // Fails if the label keeps answering with the size measured for the old text.
    EXPECT_GT(label->MeasureSize(SIZE{500, 500}).cx, before);
}

// Without a window there is no device context to measure with: the label
// answers its padding instead of reaching for a missing manager.
TEST(LabelMeasureWithoutWindow, AnswersPaddingOnly)
{
    testing_support::DisposeOnExit<CLabelUI> label(new CLabelUI);
    label->ApplyAttributeString(L"text=\"hello\" textpadding=\"2,3,4,5\"");
    const SIZE single = label->MeasureSize(SIZE{100, 100});
    EXPECT_EQ(single.cx, 6);
    // Only the vertical padding and the extra 8 of a single line remain, 16 in all, with no font
    // height.
    EXPECT_EQ(single.cy, 3 + 5 + 8);
    label->SetMultiLine(true);
    const SIZE multi = label->MeasureSize(SIZE{100, 100});
    EXPECT_EQ(multi.cx, 100);
    // In multi-line mode the width is the available 100 and the height just 3 + 5, without the
    // single line's extra 8.
    EXPECT_EQ(multi.cy, 8);
}

}  // namespace
