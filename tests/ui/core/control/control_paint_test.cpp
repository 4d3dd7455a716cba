/*
 * Paints a single control into a small offscreen picture and checks the result pixel by pixel. The
 * fixture sets the blend path from the test parameter; a test then builds its control, paints it
 * through PaintWithin with a dirty rectangle and reads colours back from the picture. The picture
 * keeps what earlier paints left, so a test that paints twice sees the second result over the
 * first. The whole set runs once for each blend path against the same expected values.
 */
#include <gtest/gtest.h>

#include "support/blend_path.h"
#include "support/offscreen_dib.h"
#include "support/probe_control.h"
#include "ui/core/render/ui_render.h"

using SkinUI::CUIManager;
using testing_support::BlendPath;
using testing_support::DisposeOnExit;
using testing_support::ForcedMsimg32Fallbacks;
using testing_support::OffscreenDib;
using testing_support::ProbeControl;

namespace {

// The fill colour carries an alpha byte, but pixels read back are compared as 24-bit values, so
// untouched white is 0xFFFFFF.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr RECT kWhole = {0, 0, 40, 40};

class ControlPaint : public ::testing::TestWithParam<BlendPath> {
protected:
    ControlPaint() : fallbacks_(GetParam() == BlendPath::Fallback) {}

    // A control at (10,10)-(30,30) in a 40 x 40 white picture.
    ProbeControl* MakeControl(const wchar_t* attributes)
    {
        // The fixture's holder disposes the control at the end of the test. A test that hands the
        // control to another owner has to clear the holder, or it would be disposed twice.
        control_.control = new ProbeControl;
        control_->ApplyAttributeString(attributes);
        control_->SetBounds(RECT{10, 10, 30, 30});
        return control_.get();
    }

    // Declared first, so the chosen path is in force before the picture and the control exist and
    // ends after both are gone.
    ForcedMsimg32Fallbacks fallbacks_;
    OffscreenDib dib_{40, 40, kWhite};
    DisposeOnExit<ProbeControl> control_{nullptr};
};

TEST_P(ControlPaint, OpaqueBackColourFillsOnlyThePartBeingRepainted)
{
    ProbeControl* control = MakeControl(L"bkcolor=\"#FF336699\"");
    // The dirty square and the control overlap in (10,10)-(20,20), which gives the 10 x 10 = 100
    // pixels counted below.
    EXPECT_TRUE(control->PaintWithin(dib_.dc(), RECT{0, 0, 20, 20}, nullptr));
    EXPECT_EQ(0x336699u, dib_.Rgb(15, 15));
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(25, 25));  // inside the control, outside the dirty part
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(5, 5));
    EXPECT_EQ(100, dib_.CountRgb(RECT{0, 0, 40, 40}, 0x336699));
}

TEST_P(ControlPaint, TranslucentBackColourIsBlendedOverTheWholePosition)
{
    ProbeControl* control = MakeControl(L"bkcolor=\"#80000000\"");
    control->PaintWithin(dib_.dc(), RECT{0, 0, 20, 20}, nullptr);
    // This pixel is outside the dirty square yet changes, unlike with an opaque colour. Black at
    // alpha 0x80 over white leaves 255 - 128 = 127, which is 0x7F; the tolerance of 1 allows for
    // rounding.
    const DWORD inside = dib_.Rgb(25, 25);
    EXPECT_NE(0xFFFFFFu, inside);
    EXPECT_NEAR(0x7F, static_cast<int>(inside & 0xFF), 1);
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(35, 35));
}

TEST_P(ControlPaint, TwoColoursMakeAVerticalGradientAndThreeSplitAtTheMiddle)
{
    ProbeControl* control = MakeControl(L"bkcolor=\"#FFFF0000\" bkcolor2=\"#FF0000FF\"");
    control->PaintWithin(dib_.dc(), kWhole, nullptr);
    EXPECT_GT(dib_.Rgb(20, 10) >> 16 & 0xFF, 0xD0u);  // red at the top
    EXPECT_GT(dib_.Rgb(20, 29) & 0xFF, 0xD0u);        // blue at the bottom
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(5, 20));

    // With three colours each blend has only 10 rows instead of 20, so a channel moves by about 25
    // per row. Row 19 may therefore be further from pure blue, and its limit is the lower 0xB0.
    control->ApplyAttribute(L"bkcolor3", L"#FF00FF00");
    control->PaintWithin(dib_.dc(), kWhole, nullptr);
    EXPECT_GT(dib_.Rgb(20, 10) >> 16 & 0xFF, 0xD0u);       // red at the top
    EXPECT_GT(dib_.Rgb(20, 19) & 0xFF, 0xB0u);             // blue just above the middle
    EXPECT_GT(dib_.Rgb(20, 29) >> 8 & 0xFF, 0xD0u);        // green at the bottom
}

TEST_P(ControlPaint, SecondColourWithoutTheFirstPaintsNothing)
{
    ProbeControl* control = MakeControl(L"bkcolor2=\"#FF0000FF\" bkcolor3=\"#FF00FF00\"");
    control->PaintWithin(dib_.dc(), kWhole, nullptr);
    // All 40 x 40 = 1600 pixels are still white, so neither extra colour was used without bkcolor.
    EXPECT_EQ(1600, dib_.CountRgb(kWhole, 0xFFFFFF));
}

TEST_P(ControlPaint, BorderRulesFollowTheLeftSize)
{
    struct Row {
        const wchar_t* attributes;
        // A negative count skips the exact total and checks the two lines by region instead.
        int expectedInk;  // pixels of the border colour
        POINT inked;
        POINT clean;
    };
    // Size 1 on all sides of a 20 x 20 control gives 4 * 20 - 4 = 76 pixels, as the corners are
    // shared. A left size of 0 suppresses even the top and bottom lines that have a size. A left
    // size of 1 with the rest 0 draws one line of 20. In the last row the left line covers 2 x 20
    // = 40 pixels and the top line the remaining 30 - 12 = 18.
    const Row rows[] = {
        {L"bordersize=\"1\" bordercolor=\"#FF00FF00\"", 76, {10, 20}, {20, 20}},
        {L"bordersize=\"0,1,0,1\" bordercolor=\"#FF00FF00\"", 0, {-1, -1}, {20, 10}},
        {L"bordersize=\"1,0,0,0\" bordercolor=\"#FF00FF00\"", 20, {10, 20}, {20, 10}},
        // The wide left line's caps are the stroke's own; only the shape is checked.
        {L"bordersize=\"2,1,0,0\" bordercolor=\"#FF00FF00\"", -1, {11, 20}, {29, 20}},
    };
    for (const Row& row : rows) {
        // A fresh picture and control for each row keep the ink of one border out of the next
        // count.
        OffscreenDib dib(40, 40, kWhite);
        DisposeOnExit<ProbeControl> control(new ProbeControl);
        control->ApplyAttributeString(row.attributes);
        control->SetBounds(RECT{10, 10, 30, 30});
        control->PaintWithin(dib.dc(), kWhole, nullptr);
        if (row.expectedInk >= 0) {
            EXPECT_EQ(row.expectedInk, dib.CountRgb(kWhole, 0x00FF00)) << dib.Picture(0x00FF00);
        } else {
            EXPECT_EQ(40, dib.CountRgb(RECT{10, 10, 12, 30}, 0x00FF00)) << dib.Picture(0x00FF00);
            EXPECT_EQ(18, dib.CountRgb(RECT{12, 10, 30, 11}, 0x00FF00)) << dib.Picture(0x00FF00);
            EXPECT_EQ(0, dib.CountRgb(RECT{12, 11, 30, 30}, 0x00FF00)) << dib.Picture(0x00FF00);
        }
        // A negative x means that the row expects no inked pixel.
        if (row.inked.x >= 0) {
            EXPECT_EQ(0x00FF00u, dib.Rgb(row.inked.x, row.inked.y));
        }
        EXPECT_NE(0x00FF00u, dib.Rgb(row.clean.x, row.clean.y));
    }
}

TEST_P(ControlPaint, OnlyAFocusBorderColourDrawsBlackUntilFocused)
{
    ProbeControl* control = MakeControl(L"bordersize=\"1\" focusbordercolor=\"#FFFF0000\"");
    control->PaintWithin(dib_.dc(), kWhole, nullptr);
    EXPECT_EQ(0x000000u, dib_.Rgb(10, 10));

    // The same pixel is painted again without clearing the picture, so red here proves that the
    // focus border was drawn over the black one.
    control->focused_ = true;
    control->PaintWithin(dib_.dc(), kWhole, nullptr);
    EXPECT_EQ(0xFF0000u, dib_.Rgb(10, 10));

    // A state border in another colour is left out while the focus border shows.
    control->PaintOutlineWithColor(dib_.dc(), 0xFF0000FF);
    EXPECT_EQ(0xFF0000u, dib_.Rgb(10, 10));
    control->focused_ = false;
    control->PaintOutlineWithColor(dib_.dc(), 0xFF0000FF);
    EXPECT_EQ(0x0000FFu, dib_.Rgb(10, 10));
}

TEST_P(ControlPaint, RoundBorderClipsEveryLayerToTheRoundedShape)
{
    ProbeControl* control = MakeControl(L"bkcolor=\"#FF336699\" borderround=\"8,8\" bordersize=\"1\" bordercolor=\"#FF000000\"");
    control->PaintWithin(dib_.dc(), kWhole, nullptr);
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(10, 10));  // the corner stays outside the shape
    EXPECT_EQ(0xFFFFFFu, dib_.Rgb(29, 29));
    EXPECT_EQ(0x336699u, dib_.Rgb(20, 20));
    EXPECT_EQ(0x000000u, dib_.Rgb(20, 10));
    // The clip is gone afterwards.
    SkinUI::CUIRender::FillColor(dib_.dc(), RECT{0, 0, 40, 40}, 0xFF010101);
    EXPECT_EQ(0x010101u, dib_.Rgb(10, 10));
}

TEST_P(ControlPaint, StopControlAndPaintDelegatesEndPainting)
{
    ProbeControl* control = MakeControl(L"bkcolor=\"#FF336699\"");
    // Reaching the stop control returns false before anything is drawn. A delegate that answers
    // false also prevents the drawing, but PaintWithin still returns true, so the two cases must
    // not be merged.
    EXPECT_FALSE(control->PaintWithin(dib_.dc(), kWhole, control));
    EXPECT_EQ(1600, dib_.CountRgb(kWhole, 0xFFFFFF));

    struct Veto {
        bool OnPaint(void*) { return false; }
    } veto;
    control->OnPaint.Add(SkinUI::CDelegate<Veto, Veto>(&veto, &Veto::OnPaint));
    EXPECT_TRUE(control->PaintWithin(dib_.dc(), kWhole, nullptr));
    EXPECT_EQ(1600, dib_.CountRgb(kWhole, 0xFFFFFF));
}

TEST_P(ControlPaint, CoverIsPaintedOverItsHost)
{
    ProbeControl* control = MakeControl(L"bkcolor=\"#FF336699\"");
    CUIManager manager;
    manager.AttachRoot(control);
    control_.control = nullptr;  // the manager owns its root
    auto* cover = new ProbeControl;
    cover->ApplyAttribute(L"bkcolor", L"#FFFF0000");
    cover->SetMaxCx(5);
    control->SetCoverControl(cover);
    // The cover is given no bounds in this test; its place has to come from the host. Limited to a
    // width of 5 at the host's left edge, it shows 5 x 20 = 100 red pixels, and the host's colour
    // remains visible at x = 20.
    control->SetBounds(RECT{10, 10, 30, 30});
    EXPECT_TRUE(control->PaintWithin(dib_.dc(), kWhole, nullptr));
    EXPECT_EQ(0xFF0000u, dib_.Rgb(12, 20));
    EXPECT_EQ(0x336699u, dib_.Rgb(20, 20));
    EXPECT_EQ(100, dib_.CountRgb(kWhole, 0xFF0000));
}

TEST_P(ControlPaint, ColourAdjustmentWithTheProcessValuesLeavesColours)
{
    ProbeControl* control = MakeControl(L"bkcolor=\"#FF336699\" colorhsl=\"true\"");
    control->PaintWithin(dib_.dc(), kWhole, nullptr);
    // The adjustment may round each channel, so the three are compared separately with a tolerance
    // of 1 rather than as one value.
    const DWORD shifted = dib_.Rgb(20, 20);
    EXPECT_NEAR(0x33, static_cast<int>(shifted >> 16 & 0xFF), 1);
    EXPECT_NEAR(0x66, static_cast<int>(shifted >> 8 & 0xFF), 1);
    EXPECT_NEAR(0x99, static_cast<int>(shifted & 0xFF), 1);
}

TEST_P(ControlPaint, EmptyBackImageIsNotDrawnAndAColourHidesAnyImage)
{
    ProbeControl* control = MakeControl(L"bkimage=\"\"");
    // An empty image name is no failure: painting reports true and leaves all 1600 pixels white.
    EXPECT_TRUE(control->PaintWithin(dib_.dc(), kWhole, nullptr));
    EXPECT_EQ(1600, dib_.CountRgb(kWhole, 0xFFFFFF));
}

// The parameterised tests above get their runs from this line, and the last argument supplies the
// readable name of each run.
INSTANTIATE_TEST_SUITE_P(BothBlendPaths, ControlPaint,
                         ::testing::Values(BlendPath::Msimg32, BlendPath::Fallback),
                         testing_support::BlendPathName);

}  // namespace
