/*
 * Paints a scroll bar into an offscreen bitmap and reads single pixels back to tell which part was
 * drawn where. The first fixture gives the parts plain colours, the second gives them one-colour
 * images that it stores as skin files. A test changes value, state or attributes, calls Paint, and
 * then looks at pixels; a change does not show in the bitmap before Paint has run again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/image_records.h"
#include "support/offscreen_dib.h"
#include "support/probe_control.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CScrollBarUI;
using testing_support::DisposeOnExit;
using testing_support::OffscreenDib;

namespace {

// The white fill carries an alpha byte, while the part colours are bare 24-bit values, the form in
// which Rgb and CountRgb are compared here.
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

    // The painted area is the whole picture and not just the bar, so anything drawn beyond the
    // bar's edges would show in the white margin.
    void Paint() { EXPECT_TRUE(bar_->PaintWithin(dib_.dc(), RECT{0, 0, 20, 120}, nullptr)); }

    // The colour of each pixel row down the middle of the bar.
    int RowsOf(DWORD rgb) const { return dib_.CountRgb(RECT{10, 0, 11, 120}, rgb); }

    OffscreenDib dib_{20, 120, kWhite};
    DisposeOnExit<CScrollBarUI> bar_{nullptr};
};

TEST_F(ScrollBarPaint, PartsArePaintedInTheirRectangles)
{
    Paint();
    // From the bar's top at 10, the first button takes rows 10 to 17, the thumb 18 to 59, the
    // track 60 to 101 and the second button 102 to 109. Right and bottom edges are exclusive, so
    // column 14 and row 110 must still be white.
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
    // Counted from the bar's top at row 10, the thumb now covers rows 60 to 101 and touches the
    // second button at 102.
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
    // Painting is what sets the disabled flag, so the states are read after Paint. The same holds
    // for the way back: the flag is gone once the enabled bar has been painted.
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
    // The three values differ on purpose: two blanks before the hash, no hash at all, and one
    // blank with lower-case digits. The leading FF is the alpha and does not appear in the pixel
    // read back.
    bar_->ApplyAttributeString(L"thumbcolor=\"  #FF112233\" button1color=\"FF445566\" button2color=\" #ff778899\"");
    Paint();
    EXPECT_EQ(0x445566u, dib_.Rgb(10, 12));
    EXPECT_EQ(0x112233u, dib_.Rgb(10, 30));
    EXPECT_EQ(0x778899u, dib_.Rgb(10, 105));
}

}  // namespace

namespace {

using SkinUI::CUIManager;

// State images from the window's skin files: one colour each, so a pixel
// tells which image was drawn.
class ScrollBarImages : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. StoreSkinFile is static, so the files are
    // stored without a manager object, and the names must match those in the fixture's attributes.
    // A single pixel is enough because the images are stretched over their parts.
    static void SetUpTestSuite()
    {
        const struct {
            const wchar_t* name;
            DWORD colour;
        } files[] = {{L"scrollbar_test/red.png", 0xFFFF0000},
                     {L"scrollbar_test/green.png", 0xFF00FF00},
                     {L"scrollbar_test/blue.png", 0xFF0000FF},
                     {L"scrollbar_test/yellow.png", 0xFFFFFF00}};
        for (const auto& file : files) {
            const std::vector<BYTE> png = testing_support::EncodePng(1, 1, {file.colour});
            CUIManager::StoreSkinFile(file.name, png.data(), static_cast<DWORD>(png.size()));
        }
    }

    // A bar 8 wide and 100 high at (0,0): thumb 0..50, grip 21..29.
    ScrollBarImages()
    {
        bar_.control = new CScrollBarUI;
        bar_->AttachManager(&manager_, nullptr, false);
        // The file missing.png is deliberately not stored, and no disabled image is named. Both
        // gaps are needed by the test of the fallback to the normal image.
        bar_->ApplyAttributeString(L"width=\"8\" thumbnormalimage=\"file='scrollbar_test/red.png'\" "
                                   L"thumbhotimage=\"file='scrollbar_test/green.png'\" "
                                   L"thumbpushedimage=\"file='scrollbar_test/missing.png'\" "
                                   L"railnormalimage=\"file='scrollbar_test/yellow.png'\" "
                                   L"bknormalimage=\"file='scrollbar_test/blue.png'\"");
        bar_->SetBounds(RECT{0, 0, 8, 100});
    }
    // The bar is disposed here so that it is gone before the manager drops its images; left to its
    // holder, it would go after this body has run. Clearing the pointer keeps the holder from
    // disposing the same bar a second time.
    ~ScrollBarImages() override
    {
        bar_->Dispose();
        bar_.control = nullptr;
        manager_.RemoveAllImages();
    }

    void Paint() { bar_->PaintWithin(dib_.dc(), RECT{0, 0, 8, 100}, nullptr); }

    void Send(int type, int y)
    {
        SkinUI::UIEventRecord event;
        event.type = type;
        event.sender = bar_.get();
        event.mousePoint = POINT{4, y};
        bar_->DispatchEvent(event);
    }

    CUIManager manager_;
    OffscreenDib dib_{8, 100, kWhite};
    DisposeOnExit<CScrollBarUI> bar_{nullptr};
};

TEST_F(ScrollBarImages, TrackThumbAndGripImagesFillTheirParts)
{
    Paint();
    EXPECT_EQ(0xFF0000u, dib_.Rgb(4, 10));
    EXPECT_EQ(0xFF0000u, dib_.Rgb(0, 49));
    // The grip is a square of the bar's thickness in the middle of the thumb: (50 - 8) / 2 = 21,
    // so it covers rows 21 to 28 and the thumb's red returns at 29.
    EXPECT_EQ(0xFFFF00u, dib_.Rgb(4, 21));
    EXPECT_EQ(0xFFFF00u, dib_.Rgb(7, 28));
    EXPECT_EQ(0xFF0000u, dib_.Rgb(4, 29));
    EXPECT_EQ(0x0000FFu, dib_.Rgb(4, 50));
    EXPECT_EQ(0x0000FFu, dib_.Rgb(7, 99));
    EXPECT_EQ(8 * 8, dib_.CountRgb(RECT{0, 0, 8, 100}, 0xFFFF00));
}

TEST_F(ScrollBarImages, StateChoosesTheImageAndAMissingOneFallsBackToNormal)
{
    Send(SkinUI::kUIEventMouseEnter, 10);  // hot
    Paint();
    EXPECT_EQ(0x00FF00u, dib_.Rgb(4, 10));
    EXPECT_EQ(0xFFFF00u, dib_.Rgb(4, 25));  // the grip's hot image is missing too

    // The mouse is still over the thumb, so it is hot and pushed at once. Pushed wins, and its
    // missing image gives way to the normal red one, not to the hot green one.
    Send(SkinUI::kUIEventButtonDown, 10);  // pushed: its file does not exist
    Paint();
    EXPECT_EQ(0xFF0000u, dib_.Rgb(4, 10));
    Send(SkinUI::kUIEventButtonUp, 10);

    bar_->SetUsable(false);  // no disabled image at all
    Paint();
    EXPECT_EQ(0xFF0000u, dib_.Rgb(4, 10));
    EXPECT_EQ(0x0000FFu, dib_.Rgb(4, 70));
}

TEST_F(ScrollBarImages, BackColourHidesTheTrackImage)
{
    bar_->ApplyAttribute(L"bkcolor", L"#FF101010");
    Paint();
    // The colour replaces the blue track image, but the thumb's image is still drawn on top.
    EXPECT_EQ(0x101010u, dib_.Rgb(4, 70));
    EXPECT_EQ(0xFF0000u, dib_.Rgb(4, 10));
}

}  // namespace
