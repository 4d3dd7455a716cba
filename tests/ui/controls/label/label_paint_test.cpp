/*
 * Paints label controls into 160 by 40 pixel bitmaps in memory and judges the result by its
 * pixels, mostly by counting those near a given ink colour. The fixture owns a control host.
 * Labels are built from an attribute string, laid out in the shared area and then painted, either
 * through the ink counter or straight into a bitmap that the test compares itself. Some tests set
 * one colour against another in a single picture, while others paint twice and look at the
 * difference. State such as usability or glow has to be changed before the paint that is meant to
 * show it.
 */
#include <gtest/gtest.h>

#include "support/control_host.h"
#include "ui/controls/label/label_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ControlHost;
using controls_testing::CountNear;
using controls_testing::PaintInto;
using SkinUI::CLabelUI;
using testing_support::OffscreenDib;

namespace {

constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kRedInk = 0xFF0000;
constexpr DWORD kBlueInk = 0x0000FF;
// Matches the size of the bitmaps below, so a count over this area covers the whole picture.
const RECT kArea = {0, 0, 160, 40};

class LabelPaint : public ::testing::Test {
protected:
    // The label joins the host before its attributes are applied, and it gets the full area as its
    // bounds.
    CLabelUI* NewLabel(const wchar_t* attributes)
    {
        auto* label = host_.Add(new CLabelUI, kArea);
        label->ApplyAttributeString(attributes);
        return label;
    }
    // Red-ish and blue-ish ink pixels of the label painted on white.
    std::pair<int, int> Ink(CLabelUI* label)
    {
        // A fresh white bitmap for each call, so ink from an earlier paint of the same label
        // cannot leak into the next count.
        OffscreenDib dib(160, 40, 0xFFFFFFFF);
        PaintInto(label, dib);
        return {CountNear(dib, kArea, kRedInk, 90), CountNear(dib, kArea, kBlueInk, 90)};
    }

    ControlHost host_;
};

TEST_F(LabelPaint, DisabledLabelDrawsInTheDisabledColourWithoutEffects)
{
    CLabelUI* label = NewLabel(L"text=\"WWWW\" textcolor=\"#FFFF0000\" disabledtextcolor=\"#FF0000FF\"");
    auto enabled = Ink(label);
    EXPECT_GT(enabled.first, 10);
    EXPECT_EQ(enabled.second, 0);
    // Same label, same text: the switch to unusable is the one change between the two pictures, so
    // red must vanish and blue must appear.
    label->SetUsable(false);
    auto disabled = Ink(label);
    EXPECT_EQ(disabled.first, 0);
    EXPECT_GT(disabled.second, 10);
}

TEST_F(LabelPaint, EffectsAlwaysUseTheTextColour)
{
    // The attributes match the previous test apart from the effect switch. With it on, a disabled
    // label still draws in red, and the blue disabled colour must not show.
    CLabelUI* label = NewLabel(L"text=\"WWWW\" textcolor=\"#FFFF0000\" disabledtextcolor=\"#FF0000FF\" "
                               L"enabledeffect=\"true\"");
    label->SetUsable(false);
    auto ink = Ink(label);
    EXPECT_GT(ink.first, 10);
    EXPECT_EQ(ink.second, 0);
}

TEST_F(LabelPaint, EmptyTextPaintsNothingWithoutEffects)
{
    CLabelUI* label = NewLabel(L"textcolor=\"#FFFF0000\"");
    auto ink = Ink(label);
    EXPECT_EQ(ink.first, 0);
}

TEST_F(LabelPaint, ZeroTextColourTakesTheWindowDefaultAtPaint)
{
    // No colour is given here. The getters are read after the paint, when they must equal the
    // manager's own two font colours.
    CLabelUI* label = NewLabel(L"text=\"WWWW\"");
    OffscreenDib dib(160, 40, 0xFFFFFFFF);
    PaintInto(label, dib);
    EXPECT_EQ(label->GetEnabledTextColor(), host_.manager().DefaultFontColor());
    EXPECT_EQ(label->GetDisabledTextColor(), host_.manager().DisabledFontColor());
}

TEST_F(LabelPaint, ShadowGradientAndStrokeDrawTheirColours)
{
    // Text in red, a blue outline, a black shadow two pixels down and right.
    CLabelUI* label = NewLabel(L"text=\"WWWW\" textcolor=\"#FFFF0000\" enabledeffect=\"true\" "
                               L"enabledstroke=\"true\" strokecolor=\"#FF0000FF\" enabledshadow=\"true\" font=\"-1\"");
    label->SetShadowOffset(-2, -45);
    OffscreenDib dib(160, 40, 0xFFFFFFFF);
    PaintInto(label, dib);
    EXPECT_GT(CountNear(dib, kArea, kRedInk, 90), 5);
    EXPECT_GT(CountNear(dib, kArea, kBlueInk, 90), 5);
    EXPECT_GT(CountNear(dib, kArea, 0x000000, 60), 5) << "the default shadow is black at both ends";
    dib.SaveBmp(L"Z:\\work\\wt\\shots\\controls1\\label_effects_stroke_shadow.bmp");
}

TEST_F(LabelPaint, GradientEndColourWhiteMeansThePlainTextColour)
{
    // Both labels have red text and differ in the end colour: white stands for no second colour,
    // while blue gives a real gradient.
    CLabelUI* plain = NewLabel(L"text=\"WWWW\" textcolor=\"#FFFF0000\" enabledeffect=\"true\" "
                               L"textcolor1=\"#FFFFFFFF\"");
    CLabelUI* gradient = NewLabel(L"text=\"WWWW\" textcolor=\"#FFFF0000\" enabledeffect=\"true\" "
                                  L"textcolor1=\"#FF0000FF\" gradientlength=\"40\"");
    // On black, a red text has no blue at all, not even at its edges.
    const auto blueInk = [](CLabelUI* label) {
        // White has a blue byte of 255, so on a white background each unpainted pixel would be
        // counted. Black has a blue byte of 0 and adds nothing.
        OffscreenDib dib(160, 40, 0xFF000000);
        PaintInto(label, dib);
        int count = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 160; ++x) {
                count += (dib.Rgb(x, y) & 0xFF) > 60 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(blueInk(plain), 0);
    EXPECT_GT(blueInk(gradient), 10) << "the gradient turns toward blue down the text";
}

TEST_F(LabelPaint, GlowDrawsAroundTheText)
{
    CLabelUI* label = NewLabel(L"text=\"WWWW\" textcolor=\"#FFFF0000\" enabledeffect=\"true\" "
                               L"enabledluminous=\"true\" luminousfuzzy=\"4\"");
    auto withGlow = Ink(label);
    // Glow is toggled on one label so that text, font and colours stay equal and the glow alone
    // can explain a different count of white pixels.
    label->SetGlowEnabled(false);
    OffscreenDib plain(160, 40, 0xFFFFFFFF);
    PaintInto(label, plain);
    label->SetGlowEnabled(true);
    OffscreenDib glowing(160, 40, 0xFFFFFFFF);
    PaintInto(label, glowing);
    EXPECT_GT(withGlow.first, 10);
    // The blurred copy tints pixels that the plain text leaves white.
    EXPECT_LT(glowing.CountRgb(kArea, kWhite), plain.CountRgb(kArea, kWhite));
}

// A label with no room must not ask GDI+ for a bitmap of no pixels: the
// glow is left out and the rest draws as without it.
TEST_F(LabelPaint, GlowOnAnEmptyAreaIsSkipped)
{
    // The left and right padding of 80 each use up the full width: 160 - 80 - 80 leaves 0 pixels
    // for the text.
    CLabelUI* label = NewLabel(L"text=\"WWWW\" textcolor=\"#FFFF0000\" enabledeffect=\"true\" "
                               L"enabledluminous=\"true\" textpadding=\"80,0,80,0\"");
    OffscreenDib withGlow(160, 40, 0xFFFFFFFF);
    PaintInto(label, withGlow);
    label->SetGlowEnabled(false);
    OffscreenDib withoutGlow(160, 40, 0xFFFFFFFF);
    PaintInto(label, withoutGlow);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 160; ++x) {
            // The assertion ends the test at the first differing pixel, so a failure reports one
            // coordinate instead of up to 6400.
            ASSERT_EQ(withGlow.Pixel(x, y), withoutGlow.Pixel(x, y)) << x << "," << y;
        }
    }
}

// The effect painter shows a language key's text, as the plain drawer does,
// instead of the key itself.
TEST_F(LabelPaint, EffectTextResolvesLanguageKeys)
{
    // The text is registered before either label is painted, so the lookup of the key can succeed.
    SkinUI::CUIManager::SetLanguageText(L"controls_test_key", L"MMMM");
    CLabelUI* keyed = NewLabel(L"text=\"@controls_test_key\" textcolor=\"#FFFF0000\" enabledeffect=\"true\"");
    CLabelUI* direct = NewLabel(L"text=\"MMMM\" textcolor=\"#FFFF0000\" enabledeffect=\"true\"");
    OffscreenDib a(160, 40, 0xFFFFFFFF);
    OffscreenDib b(160, 40, 0xFFFFFFFF);
    PaintInto(keyed, a);
    PaintInto(direct, b);
    int differing = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 160; ++x) {
            differing += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // Two blank pictures would match as well, so red ink has to be present for the comparison to
    // mean something.
    EXPECT_GT(CountNear(a, kArea, kRedInk, 90), 10);
}

}  // namespace
