/*
 * Checks that CUIClip restricts painting on a device context for as long as the clip object lives.
 * Each test starts with a 12 by 12 bitmap of one colour, sets one or two clips, fills the whole
 * area and counts the pixels that changed. Clips on the same context stack up: an inner one
 * narrows the outer one and has to be destroyed first, so scopes, declaration order and reset()
 * decide what a later fill can reach. The last test repeats the check with alpha fills on both
 * blending paths.
 */
#include "ui/core/render/ui_clip.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/core/support/blend_path.h"
#include "tests/ui/core/support/offscreen_dib.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIClip;
using SkinUI::CUIRender;
using testing_support::BlendPath;
using testing_support::OffscreenDib;

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
const RECT kWhole = {0, 0, 12, 12};

TEST(UIClip, LimitsPaintingToTheRectangleUntilDestroyed)
{
    OffscreenDib dib(12, 12, kWhite);
    {
        // The inner scope ends the clip's life before the green fill, which then has to reach all
        // 144 pixels.
        CUIClip clip;
        CUIClip::ClipToRect(dib.dc(), 2, 3, 8, 6, clip);
        CUIRender::FillColor(dib.dc(), kWhole, kRed);
    }
    EXPECT_EQ(dib.CountRgb(kWhole, kRed), 6 * 3);
    // The same count inside the rectangle as on the whole bitmap proves that no red pixel lies
    // outside it.
    EXPECT_EQ(dib.CountRgb(RECT{2, 3, 8, 6}, kRed), 6 * 3);
    CUIRender::FillColor(dib.dc(), kWhole, kGreen);
    EXPECT_EQ(dib.CountRgb(kWhole, kGreen), 144);
}

TEST(UIClip, NestedClipsAreUndoneInReverseOrder)
{
    OffscreenDib dib(12, 12, kWhite);
    // Held by pointer so that the outer clip can be ended by reset() in the middle of the test,
    // after the inner one has gone.
    auto outer = std::make_unique<CUIClip>();
    CUIClip::ClipToRect(dib.dc(), RECT{1, 1, 11, 11}, *outer);
    {
        CUIClip inner;
        CUIClip::ClipToRect(dib.dc(), RECT{4, 4, 20, 20}, inner);  // reaches out of the outer clip
        CUIRender::FillColor(dib.dc(), kWhole, kRed);
        // The inner rectangle is cut to the outer one: 4 to 11 in both directions leaves 7 x 7 =
        // 49 pixels.
        EXPECT_EQ(dib.CountRgb(kWhole, kRed), 7 * 7);
    }
    // The outer clip is back exactly: its whole area, nothing beyond.
    CUIRender::FillColor(dib.dc(), kWhole, kGreen);
    EXPECT_EQ(dib.CountRgb(kWhole, kGreen), 10 * 10);
    EXPECT_EQ(dib.CountRgb(RECT{1, 1, 11, 11}, kGreen), 10 * 10);
    outer.reset();
    CUIRender::FillColor(dib.dc(), kWhole, kBlue);
    EXPECT_EQ(dib.CountRgb(kWhole, kBlue), 144);
}

TEST(UIClip, RoundRectClipCutsTheCornersAndKeepsTheEdges)
{
    OffscreenDib dib(12, 12, kWhite);
    {
        CUIClip clip;
        // The rounded shape covers pixels 0 to 10, so the probes below use 10 as the last column
        // and row, although the clip rectangle reaches to 12.
        CUIClip::ClipToRoundRect(dib.dc(), RECT{0, 0, 12, 12}, RECT{0, 0, 11, 11}, 8, 8, clip);
        CUIRender::FillColor(dib.dc(), kWhole, kRed);
    }
    const std::string picture = dib.Picture(kRed);
    // The corner pixels must keep the white background, while the middle of each side and the
    // centre take the fill. A failure prints the bitmap.
    for (const POINT corner : {POINT{0, 0}, POINT{10, 0}, POINT{0, 10}, POINT{10, 10}}) {
        EXPECT_EQ(dib.Rgb(corner.x, corner.y), 0xFFFFFFu) << picture;
    }
    for (const POINT edge : {POINT{6, 0}, POINT{0, 6}, POINT{10, 6}, POINT{6, 10}, POINT{6, 6}}) {
        EXPECT_EQ(dib.Rgb(edge.x, edge.y), 0xFF0000u) << picture;
    }
}

TEST(UIClip, RoundRectClipStaysInsideTheClipRectangle)
{
    OffscreenDib dib(12, 12, kWhite);
    CUIClip clip;
    // The rounded shape is wider than the clip rectangle, so the result must be their
    // intersection: column 5 is the last that can be painted, column 6 stays white.
    CUIClip::ClipToRoundRect(dib.dc(), RECT{0, 0, 6, 12}, RECT{0, 0, 11, 11}, 4, 4, clip);
    CUIRender::FillColor(dib.dc(), kWhole, kRed);
    EXPECT_EQ(dib.CountRgb(RECT{6, 0, 12, 12}, kRed), 0);
    EXPECT_EQ(dib.Rgb(5, 6), 0xFF0000u);
}

TEST(UIClip, SuspendPaintsUnderThePreviousClipAndResumeReturns)
{
    OffscreenDib dib(12, 12, kWhite);
    CUIClip outer;
    CUIClip::ClipToRect(dib.dc(), RECT{0, 0, 10, 10}, outer);
    CUIClip inner;
    CUIClip::ClipToRect(dib.dc(), RECT{2, 2, 4, 4}, inner);
    // With the inner clip suspended the outer one applies again, giving 10 x 10 = 100 pixels.
    // After resuming, only the inner 2 x 2 = 4 can change.
    CUIClip::SuspendClip(dib.dc(), inner);
    CUIRender::FillColor(dib.dc(), kWhole, kRed);
    EXPECT_EQ(dib.CountRgb(kWhole, kRed), 100);
    CUIClip::ResumeClip(dib.dc(), inner);
    CUIRender::FillColor(dib.dc(), kWhole, kGreen);
    EXPECT_EQ(dib.CountRgb(kWhole, kGreen), 4);
}

// Gives the parameterised tests a suite name of their own; the parameter selects the blending
// path.
class UIClipBlend : public testing_support::BlendPathTest {};

TEST_P(UIClipBlend, BlendedFillsStayInsideTheClip)
{
    OffscreenDib dib(12, 12, kBlue);
    CUIClip clip;
    CUIClip::ClipToRect(dib.dc(), RECT{3, 3, 9, 9}, clip);
    CUIRender::FillColor(dib.dc(), kWhole, 0x80FF0000);
    // Half-transparent red over blue: alpha 0x80 is 128 of 255, so red becomes 128 (0x80) and the
    // remaining blue 127 (0x7F).
    EXPECT_EQ(dib.CountRgb(kWhole, 0x80007F), 36);
    EXPECT_EQ(dib.CountRgb(RECT{3, 3, 9, 9}, 0x80007F), 36);
    CUIRender::FillGradient(dib.dc(), kWhole, 0xFF00FF00, 0x0000FF00, false, 16);
    // The gradient starts opaque, so an unclipped one would have overwritten the blue. The 108
    // pixels outside the clip must still have it; those inside lost it in the first fill.
    EXPECT_EQ(dib.CountRgb(kWhole, kBlue), 144 - 36);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, UIClipBlend, ::testing::Values(BlendPath::Msimg32, BlendPath::Fallback),
                         testing_support::BlendPathName);

}  // namespace
