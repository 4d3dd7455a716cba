/*
 * Paints a button into an off-screen bitmap and reads single pixels to see which image, colour or
 * text was drawn. A test sets the look through an attribute string, brings the button into a state
 * by sending events or calling SetUsable, and paints again. State builds up over the steps of a
 * test, so their order matters. Solid colours stand for the images, which lets one pixel identify
 * the layer on top.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/control_host.h"
#include "ui/controls/button/button_ui.h"
#include "ui/controls/label/label_ui.h"

using controls_testing::ControlHost;
using controls_testing::PaintInto;
using controls_testing::Send;
using SkinUI::CButtonUI;
using testing_support::OffscreenDib;
namespace ui = SkinUI;

namespace {

constexpr POINT kInsideButton = {40, 20};
constexpr POINT kOutsideButton = {300, 150};
// Starts at 0,0 and is as large as the 80 x 40 bitmaps, so bitmap coordinates are button
// coordinates.
const RECT kBounds = {0, 0, 80, 40};

// One solid colour per state image.
constexpr DWORD kNormal = 0x2040A0;
constexpr DWORD kHot = 0x30C060;
constexpr DWORD kPushed = 0xC03030;
constexpr DWORD kFocused = 0xE0C020;
constexpr DWORD kDisabled = 0x606060;

// Holds the five colours above with an FF alpha in front; the two lists have to be changed
// together.
const wchar_t kAllStateImages[] =
    L"normalimage=\"color='FF2040A0'\" hotimage=\"color='FF30C060'\" pushedimage=\"color='FFC03030'\" "
    L"focusedimage=\"color='FFE0C020'\" disabledimage=\"color='FF606060'\"";

class ButtonPaint : public ::testing::Test {
protected:
    CButtonUI* NewButton(const wchar_t* attributes)
    {
        auto* button = host_.Add(new CButtonUI, kBounds);
        button->ApplyAttributeString(attributes);
        return button;
    }
    // Paints on a white ground, so 0xFFFFFF means that nothing was drawn at that point. The
    // default position is the middle of the button.
    DWORD Centre(CButtonUI* button, int x = 40, int y = 20)
    {
        OffscreenDib dib(80, 40, 0xFFFFFFFF);
        PaintInto(button, dib);
        return dib.Rgb(x, y);
    }

    ControlHost host_;
};

TEST_F(ButtonPaint, EachStateShowsItsImage)
{
    CButtonUI* button = NewButton(kAllStateImages);
    EXPECT_EQ(Centre(button), kNormal);
    Send(button, ui::kUIEventMouseEnter, kInsideButton);
    EXPECT_EQ(Centre(button), kHot);
    Send(button, ui::kUIEventButtonDown, kInsideButton);
    EXPECT_EQ(Centre(button), kPushed);
    // Releasing outside and then leaving ends both pushed and hot, so that focus is the state left
    // to show.
    Send(button, ui::kUIEventButtonUp, kOutsideButton);
    Send(button, ui::kUIEventMouseLeave, kOutsideButton);
    Send(button, ui::kUIEventSetFocus, kInsideButton);
    EXPECT_EQ(Centre(button), kFocused);
    button->SetUsable(false);
    EXPECT_EQ(Centre(button), kDisabled);
}

TEST_F(ButtonPaint, PushedWithoutPushedOrStripImageShowsTheNormalImage)
{
    CButtonUI* button = NewButton(L"normalimage=\"color='FF2040A0'\"");
    Send(button, ui::kUIEventButtonDown, kInsideButton);
    EXPECT_EQ(Centre(button), kNormal);
}

TEST_F(ButtonPaint, DisabledWithoutItsImageFallsBackToNormal)
{
    CButtonUI* button = NewButton(L"normalimage=\"color='FF2040A0'\"");
    button->SetUsable(false);
    EXPECT_EQ(Centre(button), kNormal);
}

TEST_F(ButtonPaint, StripImageFramesByState)
{
    // Four 10 x 10 frames side by side: normal, hot, pushed, disabled.
    const DWORD frames[4] = {0xFF112233, 0xFF22AA44, 0xFFAA2222, 0xFF777777};
    std::vector<DWORD> pixels(40 * 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Integer division picks the frame: columns 0 to 9 take frames[0], and x = 25 gives 25
            // / 10 = 2, the pushed colour.
            pixels[y * 40 + x] = frames[x / 10];
        }
    }
    // Written before the button gets its attribute, which names the same path.
    controls_testing::StoreSkinPng(L"controls_test/strip.png", 40, 10, pixels);
    CButtonUI* button = NewButton(L"standardimage=\"controls_test/strip.png\"");
    // The frame colours carry an alpha byte that Rgb does not return, hence the mask.
    EXPECT_EQ(Centre(button), frames[0] & 0xFFFFFF);
    Send(button, ui::kUIEventMouseEnter, kInsideButton);
    EXPECT_EQ(Centre(button), frames[1] & 0xFFFFFF);
    Send(button, ui::kUIEventButtonDown, kInsideButton);
    EXPECT_EQ(Centre(button), frames[2] & 0xFFFFFF);
    Send(button, ui::kUIEventButtonUp, kOutsideButton);
    button->SetUsable(false);
    EXPECT_EQ(Centre(button), frames[3] & 0xFFFFFF);
}

TEST_F(ButtonPaint, StateBackgroundColours)
{
    CButtonUI* button = NewButton(L"hotbkcolor=\"#FF00FF00\" pushbkcolor=\"#FF0000FF\" disabledbkcolor=\"#FF808080\"");
    EXPECT_EQ(Centre(button), 0xFFFFFFu) << "normal: no state colour";
    Send(button, ui::kUIEventMouseEnter, kInsideButton);
    EXPECT_EQ(Centre(button), 0x00FF00u);
    Send(button, ui::kUIEventButtonDown, kInsideButton);
    EXPECT_EQ(Centre(button), 0x0000FFu);
    // Disabled directly out of hot and pushed: the disabled colour has to win without a release or
    // a leave first.
    button->SetUsable(false);
    EXPECT_EQ(Centre(button), 0x808080u);
}

TEST_F(ButtonPaint, HalfwayFadeBlendsNormalAndHot)
{
    CButtonUI* button = NewButton(L"normalimage=\"color='FF000000'\" hotimage=\"color='FFFFFFFF'\" fadedelta=\"51\"");
    Send(button, ui::kUIEventMouseEnter, kInsideButton);
    EXPECT_EQ(Centre(button), 0x000000u) << "the fade starts from the normal image";
    // Two ticks take alpha from 255 to 255 - 2 * 51 = 153.
    for (int tick = 0; tick < 2; ++tick) {
        Send(button, ui::kUIEventTimer, kInsideButton, CButtonUI::kFadeTimerId);
    }
    // Normal at 153/255 over white, then hot at 102/255: a mid grey.
    const DWORD mid = Centre(button);
    // Black at 153/255 over white leaves 102. White at 102/255 over that gives about 102 * 0.6 +
    // 102 = 163. The limits are wide so that rounding in the blend does not matter, yet pure black
    // or white still fails.
    const int grey = static_cast<int>(mid & 0xFF);
    EXPECT_EQ((mid >> 16) & 0xFF, mid & 0xFF);
    EXPECT_GT(grey, 60);
    EXPECT_LT(grey, 200);
    // Three more ticks use up the remaining 153, so only the hot image is left.
    for (int tick = 0; tick < 3; ++tick) {
        Send(button, ui::kUIEventTimer, kInsideButton, CButtonUI::kFadeTimerId);
    }
    EXPECT_EQ(Centre(button), 0xFFFFFFu);
}

TEST_F(ButtonPaint, NoFadeStepSwapsToTheHotImageAtOnce)
{
    // The same set-up as a fade but with a step of 0, so no timer event is needed before the hot
    // image appears.
    CButtonUI* button = NewButton(L"normalimage=\"color='FF000000'\" hotimage=\"color='FF00FF00'\" fadedelta=\"0\"");
    Send(button, ui::kUIEventMouseEnter, kInsideButton);
    EXPECT_EQ(Centre(button), 0x00FF00u);
}

TEST_F(ButtonPaint, HotForeImageHidesForeImageAndBadge)
{
    // The dest rectangles do not overlap, so each sampled point belongs to one layer: 5,5 to the
    // fore image, 70,5 to the hot one and 75,35 to the badge. With no hot image given, black from
    // the normal image shows wherever a layer is left out.
    CButtonUI* button = NewButton(
        L"normalimage=\"color='FF000000'\" foreimage=\"color='FF0000FF' dest='0,0,10,10'\" "
        L"hotforeimage=\"color='FF00FF00' dest='60,0,80,10'\" redFilePath=\"color='FFFF0000' dest='70,30,80,40'\" "
        L"showred=\"true\"");
    OffscreenDib normal(80, 40, 0xFFFFFFFF);
    PaintInto(button, normal);
    EXPECT_EQ(normal.Rgb(5, 5), 0x0000FFu) << "fore image";
    EXPECT_EQ(normal.Rgb(75, 35), 0xFF0000u) << "badge";
    Send(button, ui::kUIEventMouseEnter, kInsideButton);
    OffscreenDib hot(80, 40, 0xFFFFFFFF);
    PaintInto(button, hot);
    EXPECT_EQ(hot.Rgb(70, 5), 0x00FF00u) << "hot fore image";
    EXPECT_EQ(hot.Rgb(5, 5), 0x000000u) << "no fore image while the hot one draws";
    EXPECT_EQ(hot.Rgb(75, 35), 0x000000u) << "no badge while the hot fore image draws";
}

TEST_F(ButtonPaint, HotBorderColourOverTheBorder)
{
    CButtonUI* button = NewButton(L"bordersize=\"2\" bordercolor=\"#FF0000FF\" hotbordercolor=\"#FFFF0000\"");
    OffscreenDib normal(80, 40, 0xFFFFFFFF);
    PaintInto(button, normal);
    // Column 0 lies within the 2-pixel left border, and row 20 is far from the corners.
    EXPECT_EQ(normal.Rgb(0, 20), 0x0000FFu);
    Send(button, ui::kUIEventMouseEnter, kInsideButton);
    OffscreenDib hot(80, 40, 0xFFFFFFFF);
    PaintInto(button, hot);
    EXPECT_EQ(hot.Rgb(0, 20), 0xFF0000u);
}

TEST_F(ButtonPaint, TextColourByState)
{
    CButtonUI* button = NewButton(L"text=\"WWWWWW\" textcolor=\"#FF0000FF\" hottextcolor=\"#FFFF0000\" "
                                  L"pushedtextcolor=\"#FF00FF00\" disabledtextcolor=\"#FF808080\"");
    // Paints afresh on each call, so it reflects the state at that moment. It counts pixels near
    // the colour and not equal to it, because smoothed glyph edges mix with the white ground.
    const auto ink = [&](DWORD rgb) {
        OffscreenDib dib(80, 40, 0xFFFFFFFF);
        PaintInto(button, dib);
        return controls_testing::CountNear(dib, kBounds, rgb, 40);
    };
    EXPECT_GT(ink(0x0000FF), 5);
    Send(button, ui::kUIEventMouseEnter, kInsideButton);
    EXPECT_GT(ink(0xFF0000), 5);
    // The normal colour must be gone altogether, which shows that the text is drawn once in the
    // hot colour and not over a first copy.
    EXPECT_EQ(ink(0x0000FF), 0);
    Send(button, ui::kUIEventButtonDown, kInsideButton);
    EXPECT_GT(ink(0x00FF00), 5);
    button->SetUsable(false);
    EXPECT_GT(ink(0x808080), 5);
    EXPECT_EQ(ink(0x00FF00), 0);
}

// "<n>" is a line break only to the markup drawer: without "showhtml" the
// split-lines flag changes nothing and the text draws as a label's would.
TEST_F(ButtonPaint, SplitLinesWithoutMarkupDrawsOnePlainText)
{
    CButtonUI* button = NewButton(L"text=\"AB<n>CD\" textcolor=\"#FF000000\" drawmulline=\"true\"");
    auto* label = host_.Add(new SkinUI::CLabelUI, kBounds);
    // The label is told to centre because the button does so by default; otherwise the two texts
    // would differ in position alone.
    label->ApplyAttributeString(L"text=\"AB<n>CD\" textcolor=\"#FF000000\" align=\"center\"");
    OffscreenDib a(80, 40, 0xFFFFFFFF);
    OffscreenDib b(80, 40, 0xFFFFFFFF);
    PaintInto(button, a);
    PaintInto(label, b);
    int differing = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            differing += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // Two empty bitmaps would also be equal, so this makes sure that text was drawn at all.
    EXPECT_GT(a.CountRgb(kBounds, 0x000000), 5);
}

}  // namespace
