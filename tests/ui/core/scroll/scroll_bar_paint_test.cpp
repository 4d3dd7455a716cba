#include <gtest/gtest.h>

#include "support/offscreen_dib.h"
#include "support/probe_control.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CScrollBarUI;
using testing_support::DisposeOnExit;
using testing_support::OffscreenDib;

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kTrack = 0x202020;
constexpr DWORD kThumb = 0xFF0000;
constexpr DWORD kFirst = 0x00FF00;
constexpr DWORD kSecond = 0x0000FF;

// A vertical bar 8 wide and 100 high at (6,10) in a white 20 x 120 picture:
// buttons of 8, track 84, thumb 100 x 84 / 200 = 42 long.
class ScrollBarPaint : public ::testing::Test {
protected:
    ScrollBarPaint()
    {
        bar_.control = new CScrollBarUI;
        bar_->ApplyAttributeString(L"width=\"8\" bkcolor=\"#FF202020\" thumbcolor=\"#FFFF0000\" "
                                   L"button1color=\"#FF00FF00\" button2color=\"#FF0000FF\" "
                                   L"showbutton1=\"true\" showbutton2=\"true\"");
        bar_->SetBounds(RECT{6, 10, 14, 110});
    }

    void Paint() { EXPECT_TRUE(bar_->PaintWithin(dib_.dc(), RECT{0, 0, 20, 120}, nullptr)); }

    // The colour of each pixel row down the middle of the bar.
    int RowsOf(DWORD rgb) const { return dib_.CountRgb(RECT{10, 0, 11, 120}, rgb); }

    OffscreenDib dib_{20, 120, kWhite};
    DisposeOnExit<CScrollBarUI> bar_{nullptr};
};

TEST_F(ScrollBarPaint, PartsArePaintedInTheirRectangles)
{
    Paint();
    EXPECT_EQ(kFirst, dib_.Rgb(10, 10));
    EXPECT_EQ(kFirst, dib_.Rgb(13, 17));
    EXPECT_EQ(kThumb, dib_.Rgb(6, 18));
    EXPECT_EQ(kThumb, dib_.Rgb(13, 59));
    EXPECT_EQ(kTrack, dib_.Rgb(10, 60));
    EXPECT_EQ(kSecond, dib_.Rgb(10, 102));
    EXPECT_EQ(kSecond, dib_.Rgb(10, 109));
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(10, 110));
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(5, 50));
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(14, 50));
    EXPECT_EQ(8, RowsOf(kFirst));
    EXPECT_EQ(42, RowsOf(kThumb));
    EXPECT_EQ(42, RowsOf(kTrack));
    EXPECT_EQ(8, RowsOf(kSecond));
}

TEST_F(ScrollBarPaint, ThumbIsRepaintedWhereTheValueMovesIt)
{
    bar_->SetScrollValue(100, false);
    Paint();
    // (84 - 42) x 100 / 100 + 8 = 50 below the bar's top.
    EXPECT_EQ(kTrack, dib_.Rgb(10, 59));
    EXPECT_EQ(kThumb, dib_.Rgb(10, 60));
    EXPECT_EQ(kThumb, dib_.Rgb(10, 101));
    EXPECT_EQ(kSecond, dib_.Rgb(10, 102));
    EXPECT_EQ(42, RowsOf(kThumb));
}

TEST_F(ScrollBarPaint, HiddenButtonsAndAnEmptyThumbPaintNothing)
{
    bar_->SetShowFirstButton(false);
    bar_->SetShowSecondButton(false);
    bar_->SetBounds(RECT{6, 10, 14, 16});  // shorter than the bar is thick: no thumb
    Paint();
    EXPECT_EQ(0, RowsOf(kFirst));
    EXPECT_EQ(0, RowsOf(kSecond));
    EXPECT_EQ(0, RowsOf(kThumb));
    EXPECT_EQ(6, RowsOf(kTrack));
}

TEST_F(ScrollBarPaint, PaintingMarksEveryPartDisabledWhileTheBarIs)
{
    bar_->SetUsable(false);
    Paint();
    EXPECT_NE(0u, bar_->GetThumbState() & SkinUI::kScrollPartDisabled);
    EXPECT_NE(0u, bar_->GetFirstButtonState() & SkinUI::kScrollPartDisabled);
    EXPECT_NE(0u, bar_->GetSecondButtonState() & SkinUI::kScrollPartDisabled);
    bar_->SetUsable(true);
    Paint();
    EXPECT_EQ(0u, bar_->GetThumbState());
    EXPECT_EQ(0u, bar_->GetFirstButtonState());
}

TEST_F(ScrollBarPaint, ColourAttributesSkipBlanksAndOneHash)
{
    bar_->ApplyAttributeString(L"thumbcolor=\"  #FF112233\" button1color=\"FF445566\" button2color=\" #ff778899\"");
    Paint();
    EXPECT_EQ(0x445566u, dib_.Rgb(10, 12));
    EXPECT_EQ(0x112233u, dib_.Rgb(10, 30));
    EXPECT_EQ(0x778899u, dib_.Rgb(10, 105));
}

}  // namespace
