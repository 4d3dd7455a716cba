/*
 * Checks a progress bar in three layers: the arithmetic that turns a value into a rectangle, the
 * parsing and clamping of attributes, and the pixels that are finally painted. The arithmetic is
 * called as a free function without a control, and the attribute tests use bars that belong to no
 * window. The painting tests put a bar in a host window, draw it into a bitmap of the bar's size
 * and count or probe its colours.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/control_host.h"
#include "ui/controls/progress/progress_fill.h"
#include "ui/controls/progress/progress_ui.h"

using controls_testing::ControlHost;
using controls_testing::PaintInto;
using SkinUI::CProgressUI;
using testing_support::OffscreenDib;

namespace {

// The rectangle is relative to a bar whose corner is (0, 0), and its right and bottom edges are
// exclusive, so right minus left is the number of filled columns.
struct FillCase {
    bool horizontal;
    int width;
    int height;
    int minimum;
    int maximum;
    int value;
    RECT expected;
};

TEST(ProgressFill, RectanglesByDirection)
{
    // A horizontal bar cuts its right edge down: 199 * 1 / 3 is 66. The vertical results fit a top
    // edge cut down in the same way: 40 * 75 / 100 gives 30, and in the INT_MIN to INT_MAX row 400
    // * 2147483647 / 4294967295 falls just short of 200 and gives 199, so the fill is 201 high.
    // Equal bounds must give an empty fill rather than a division by zero.
    const FillCase cases[] = {
        {true, 200, 12, 0, 100, 50, {0, 0, 100, 12}},
        {true, 200, 12, 0, 100, 0, {0, 0, 0, 12}},
        {true, 200, 12, 0, 100, 37, {0, 0, 74, 12}},
        {true, 200, 12, 0, 100, 100, {0, 0, 200, 12}},
        {true, 199, 12, 0, 3, 1, {0, 0, 66, 12}},  // truncated
        {true, 200, 12, -50, 50, 0, {0, 0, 100, 12}},
        {false, 20, 40, 0, 100, 25, {0, 30, 20, 40}},
        {false, 20, 40, 0, 100, 0, {0, 40, 20, 40}},
        {false, 20, 40, 0, 100, 100, {0, 0, 20, 40}},
        // A width times a wide range overflows an int: the fill still is half.
        {true, 200, 12, 0, 2000000000, 1000000000, {0, 0, 100, 12}},
        {false, 400, 400, INT_MIN, INT_MAX, 0, {0, 199, 400, 400}},
        {true, 200, 12, 10, 10, 10, {0, 0, 0, 12}},
    };
    for (const FillCase& c : cases) {
        const RECT r = SkinUI::ProgressFillRect(c.horizontal, c.width, c.height, c.minimum, c.maximum, c.value);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top) << c.minimum << ".." << c.maximum << " value " << c.value;
        EXPECT_EQ(r.right, c.expected.right) << c.minimum << ".." << c.maximum << " value " << c.value;
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// Colours are unsigned 32-bit values, so a signed int could not hold 0xFF00FF00. The wider type
// takes them together with the plain numbers and the flags.
struct ProgressAttributeCase {
    const wchar_t* name;
    const wchar_t* value;
    std::function<long long(CProgressUI&)> read;
    long long expected;
};

TEST(ProgressAttributes, ValidAndBrokenValues)
{
    // Values are clamped to the bar's range, so 150 becomes 100 and -5 becomes 0. Text that holds
    // no number counts as 0, and "vertical" turns the bar vertical just because it is not "true".
    // Colours may have leading blanks and may lack the #.
    const ProgressAttributeCase cases[] = {
        {L"value", L"37", [](CProgressUI& p) { return p.GetProgressValue(); }, 37},
        {L"value", L"150", [](CProgressUI& p) { return p.GetProgressValue(); }, 100},
        {L"value", L"-5", [](CProgressUI& p) { return p.GetProgressValue(); }, 0},
        {L"value", L"half", [](CProgressUI& p) { return p.GetProgressValue(); }, 0},
        {L"min", L"10", [](CProgressUI& p) { return p.GetMinValue(); }, 10},
        {L"max", L"5000", [](CProgressUI& p) { return p.GetMaxValue(); }, 5000},
        {L"max", L"", [](CProgressUI& p) { return p.GetMaxValue(); }, 0},
        {L"hor", L"false", [](CProgressUI& p) { return p.IsHorizontal(); }, 0},
        {L"hor", L"true", [](CProgressUI& p) { return p.IsHorizontal(); }, 1},
        {L"hor", L"vertical", [](CProgressUI& p) { return p.IsHorizontal(); }, 0},
        {L"forecolor", L"#FF00FF00", [](CProgressUI& p) { return p.GetForeColor(); }, 0xFF00FF00},
        {L"forecolor", L"  #FF00FF00", [](CProgressUI& p) { return p.GetForeColor(); }, 0xFF00FF00},
        {L"forecolor", L"FF00FF00", [](CProgressUI& p) { return p.GetForeColor(); }, 0xFF00FF00},
        {L"forecolor", L"#", [](CProgressUI& p) { return p.GetForeColor(); }, 0},
        {L"textcolor", L"#FF123456", [](CProgressUI& p) { return p.GetEnabledTextColor(); }, 0xFF123456},
    };
    // Each case gets its own bar, since a changed minimum or maximum would alter how a later value
    // is clamped.
    for (const ProgressAttributeCase& c : cases) {
        testing_support::DisposeOnExit<CProgressUI> bar(new CProgressUI);
        bar->ApplyAttribute(c.name, c.value);
        EXPECT_EQ(c.read(*bar.get()), c.expected)
            << std::wstring(c.name).c_str() << "=\"" << std::wstring(c.value).c_str() << "\"";
    }
}

// The default maximum of 100 is what the clamping cases above lean on. The text style is compared
// as a whole, so an extra flag would fail the test as much as a missing one.
TEST(ProgressAttributes, DefaultsAndIdentity)
{
    testing_support::DisposeOnExit<CProgressUI> bar(new CProgressUI);
    EXPECT_STREQ(bar->GetTypeName(), L"Progress");
    EXPECT_EQ(bar->LookupInterface(L"Progress"), bar.get());
    EXPECT_EQ(bar->LookupInterface(L"Label"), bar.get());
    EXPECT_EQ(bar->GetFixedCy(), 12);
    EXPECT_EQ(bar->GetTextStyle(), static_cast<UINT>(DT_CENTER | DT_SINGLELINE));
    EXPECT_EQ(bar->GetMaxValue(), 100);
    EXPECT_TRUE(bar->IsHorizontal());
}

// Clamping happens when the value is set, and the cut-off part is not remembered: raising the
// maximum to 1000 afterwards leaves the value at 100. Markup therefore has to give max before
// value.
TEST(ProgressAttributes, AttributesApplyInOrder)
{
    testing_support::DisposeOnExit<CProgressUI> early(new CProgressUI);
    early->ApplyAttributeString(L"value=\"500\" max=\"1000\"");
    EXPECT_EQ(early->GetProgressValue(), 100) << "clamped against the default maximum";
    testing_support::DisposeOnExit<CProgressUI> late(new CProgressUI);
    late->ApplyAttributeString(L"max=\"1000\" value=\"500\"");
    EXPECT_EQ(late->GetProgressValue(), 500);
}

class ProgressPaint : public ::testing::Test {
protected:
    // The bar joins the window first and takes its attributes afterwards, in the order written in
    // the string.
    CProgressUI* NewBar(const wchar_t* attributes, const RECT& bounds)
    {
        auto* bar = host_.Add(new CProgressUI, bounds);
        bar->ApplyAttributeString(attributes);
        return bar;
    }
    // Columns of the fore colour along the bar's middle row.
    static int FilledColumns(const OffscreenDib& dib, int y, DWORD rgb)
    {
        int columns = 0;
        for (int x = 0; x < dib.width(); ++x) {
            columns += dib.Rgb(x, y) == rgb ? 1 : 0;
        }
        return columns;
    }

    ControlHost host_;
};

TEST_F(ProgressPaint, HorizontalFillAtZeroThirtySevenAndHundredPercent)
{
    CProgressUI* bar = NewBar(L"forecolor=\"#FF30A0FF\" bkcolor=\"#FF202028\"", RECT{0, 0, 200, 12});
    struct Case {
        int value;
        int columns;
    };
    // At 37 percent of 200 pixels, 74 columns are filled: column 73 is the last in the fore colour
    // and column 74 the first of the background.
    for (const Case& c : {Case{0, 0}, Case{37, 74}, Case{100, 200}}) {
        bar->SetProgressValue(c.value);
        OffscreenDib dib(200, 12, 0xFFFFFFFF);
        PaintInto(bar, dib);
        EXPECT_EQ(FilledColumns(dib, 6, 0x30A0FF), c.columns) << c.value << "%";
        // The two conditions keep the probes inside the bitmap: an empty bar has no column -1 and
        // a full one no column 200.
        if (c.columns > 0) {
            EXPECT_EQ(dib.Rgb(c.columns - 1, 6), 0x30A0FFu);
        }
        if (c.columns < 200) {
            EXPECT_EQ(dib.Rgb(c.columns, 6), 0x202028u) << "the background beyond the fill";
        }
        // The rectangle the bar reports must have the same width as the painted fill, so the two
        // cannot disagree.
        const RECT filled = bar->GetFilledRect();
        EXPECT_EQ(filled.right - filled.left, c.columns);
    }
}

// A quarter of 40 pixels is 10, so rows 30 to 39 are filled and row 29 keeps the white of the
// bitmap. The total of 20 * 10 pixels shows that nothing else was painted in that colour.
TEST_F(ProgressPaint, VerticalFillsFromTheBottom)
{
    CProgressUI* bar = NewBar(L"hor=\"false\" forecolor=\"#FF30A0FF\" value=\"25\" height=\"40\"", RECT{0, 0, 20, 40});
    OffscreenDib dib(20, 40, 0xFFFFFFFF);
    PaintInto(bar, dib);
    EXPECT_EQ(dib.Rgb(10, 29), 0xFFFFFFu);
    EXPECT_EQ(dib.Rgb(10, 30), 0x30A0FFu);
    EXPECT_EQ(dib.Rgb(10, 39), 0x30A0FFu);
    EXPECT_EQ(dib.CountRgb(RECT{0, 0, 20, 40}, 0x30A0FF), 20 * 10);
}

TEST_F(ProgressPaint, ForeImageIsCutNotStretched)
{
    // A 200 x 12 image whose column x has blue x.
    std::vector<DWORD> pixels(200 * 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The colour of a pixel names its column. With x at most 199 the number fits in the
            // blue byte and does not spill into green.
            pixels[y * 200 + x] = 0xFF000000u | static_cast<DWORD>(x);
        }
    }
    // Stored before the bar is made, under the same name that the foreimage attribute uses.
    controls_testing::StoreSkinPng(L"controls_test/ramp.png", 200, 12, pixels);
    CProgressUI* bar = NewBar(L"foreimage=\"controls_test/ramp.png\" value=\"37\"", RECT{0, 0, 200, 12});
    OffscreenDib dib(200, 12, 0xFFFFFFFF);
    PaintInto(bar, dib);
    // Squeezing all 200 columns into 74 would bring a colour near 135 to column 50, since 50 * 200
    // / 74 is about 135. Finding 50 there shows that the image is cut at the fill's edge.
    EXPECT_EQ(dib.Rgb(50, 6), 50u) << "column 50 of the image, not a stretched one";
    EXPECT_EQ(dib.Rgb(73, 6), 73u);
    EXPECT_EQ(dib.Rgb(74, 6), 0xFFFFFFu);
}

// Painting changes the control: a maximum that is not above the minimum becomes minimum + 1, here
// 11. The value 10 is then the bottom of the range, so nothing is filled.
TEST_F(ProgressPaint, EqualBoundsRaiseTheMaximumAtPaint)
{
    CProgressUI* bar = NewBar(L"min=\"10\" max=\"10\" value=\"10\" forecolor=\"#FF30A0FF\"", RECT{0, 0, 200, 12});
    OffscreenDib dib(200, 12, 0xFFFFFFFF);
    PaintInto(bar, dib);
    EXPECT_EQ(bar->GetMaxValue(), 11);
    EXPECT_EQ(dib.CountRgb(RECT{0, 0, 200, 12}, 0x30A0FF), 0);
}

// With the bounds crossed, the value 30 is moved to the minimum of 50, not to the maximum of 20.
// The paint then sets the maximum to 51, by the same step that gives equal bounds a range.
TEST_F(ProgressPaint, MinimumWinsOverALowerMaximum)
{
    CProgressUI* bar = NewBar(L"min=\"50\" max=\"20\"", RECT{0, 0, 200, 12});
    bar->SetProgressValue(30);
    EXPECT_EQ(bar->GetProgressValue(), 50);
    OffscreenDib dib(200, 12, 0xFFFFFFFF);
    PaintInto(bar, dib);
    EXPECT_EQ(bar->GetMaxValue(), 51);
}

// The largest minimum leaves no room above it: the bar paints empty instead
// of overflowing its maximum.
TEST_F(ProgressPaint, LargestMinimumPaintsEmpty)
{
    CProgressUI* bar = NewBar(L"forecolor=\"#FF30A0FF\"", RECT{0, 0, 200, 12});
    // Adding 1 to INT_MAX would overflow a signed int, so the step that lifts the maximum above
    // the minimum has no room here.
    bar->SetMinValue(INT_MAX);
    bar->SetMaxValue(0);
    bar->SetProgressValue(5);
    OffscreenDib dib(200, 12, 0xFFFFFFFF);
    PaintInto(bar, dib);
    EXPECT_EQ(dib.CountRgb(RECT{0, 0, 200, 12}, 0x30A0FF), 0);
}

TEST_F(ProgressPaint, WithoutForeImageOrColourOnlyBackgroundAndText)
{
    CProgressUI* bar = NewBar(L"bkcolor=\"#FF202028\" value=\"60\" text=\"60%\" textcolor=\"#FFFFFFFF\"",
                              RECT{0, 0, 200, 20});
    // Starts black, so any white counted later comes from the text and not from an unpainted
    // bitmap.
    OffscreenDib dib(200, 20, 0xFF000000);
    PaintInto(bar, dib);
    const int background = dib.CountRgb(RECT{0, 0, 200, 20}, 0x202028);
    const int text = controls_testing::CountNear(dib, RECT{0, 0, 200, 20}, 0xFFFFFF, 60);
    EXPECT_GT(text, 5);
    // Up to 399 of the 4000 pixels may be lost to the text. A fill at 60 percent would take 120 *
    // 20 = 2400 of them, so this limit would catch it in whatever colour it was drawn.
    EXPECT_GT(background, 200 * 20 - 400);
}

}  // namespace
