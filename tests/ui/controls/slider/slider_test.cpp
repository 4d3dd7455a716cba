/*
 * Checks the slider at three levels: the arithmetic between points and values, the attribute
 * strings, and a live control that receives events and is painted into a bitmap. The geometry
 * tests build SliderTrack values by hand and need no window. The two fixtures place a slider in a
 * ControlHost, pass events straight to it with Send, and then read its value, its state bits, its
 * pixels or the notifications in the host's log. One rule runs through the coordinates: a 210
 * pixel track with a 10 pixel thumb leaves 200 pixels of travel.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/control_host.h"
#include "ui/controls/button/button_ui.h"
#include "ui/controls/slider/slider_geometry.h"
#include "ui/controls/slider/slider_ui.h"

using controls_testing::ControlHost;
using controls_testing::PaintInto;
using controls_testing::Send;
using controls_testing::StoreSkinPng;
using SkinUI::CSliderExUI;
using SkinUI::CSliderUI;
using SkinUI::SliderTrack;
using testing_support::OffscreenDib;

namespace {

// A track lists its area, whether it is horizontal, the thumb size, the minimum and the maximum,
// in that order.
struct ValueCase {
    SliderTrack track;
    POINT point;
    int expected;
};

// The point stands for the thumb's centre, so half a thumb is cut off at both ends: on the wide
// track x=5 gives 0 and x=205 gives 100. Between them the result is rounded down: x=6 is 1 pixel
// of 200, or 0.5, hence 0, and x=204 is 99.5, hence 99. Points beyond an end take that end's
// value.
TEST(SliderGeometry, ValueAtAPoint)
{
    const SliderTrack wide = {{0, 0, 210, 12}, true, {10, 10}, 0, 100};
    // Starts at x=40, so the left edge must be subtracted first: 145 - 40 - 5 = 100 of 200 pixels,
    // which is 50.
    const SliderTrack shifted = {{40, 0, 250, 12}, true, {10, 10}, 0, 100};
    // Vertical values grow upwards: y=5 is the maximum, y=105 the minimum, with 100 pixels between
    // them.
    const SliderTrack tall = {{0, 0, 12, 110}, false, {10, 10}, 0, 100};
    const SliderTrack ranged = {{0, 0, 210, 12}, true, {10, 10}, -50, 50};
    // The span from INT_MIN to INT_MAX is 4294967295, too large for an int. Half of it, rounded
    // down, is 2147483647, and INT_MIN plus that is -1.
    const SliderTrack wideRange = {{0, 0, 210, 12}, true, {10, 10}, INT_MIN, INT_MAX};
    const SliderTrack empty = {{0, 0, 210, 12}, true, {10, 10}, 7, 7};
    // A thumb as wide as the track leaves zero travel, which must not become a divisor. The value
    // switches at the half thumb instead: x=4 gives the minimum, x=5 the maximum.
    const SliderTrack narrow = {{0, 0, 10, 12}, true, {10, 10}, 0, 100};
    const ValueCase cases[] = {
        {wide, {0, 5}, 0},     {wide, {5, 5}, 0},     {wide, {6, 5}, 0},     {wide, {105, 5}, 50},
        {wide, {204, 5}, 99},  {wide, {205, 5}, 100}, {wide, {500, 5}, 100}, {wide, {-30, 5}, 0},
        {shifted, {145, 5}, 50}, {shifted, {44, 5}, 0},
        {tall, {5, 0}, 100},   {tall, {5, 5}, 100},   {tall, {5, 55}, 50},   {tall, {5, 105}, 0},
        {tall, {5, 200}, 0},
        {ranged, {105, 5}, 0}, {ranged, {5, 5}, -50},
        {wideRange, {105, 5}, -1},  // no overflow: half the range from the bottom
        {empty, {105, 5}, 7},  {narrow, {5, 5}, 100}, {narrow, {4, 5}, 0},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(c.expected, SkinUI::SliderValueAt(c.track, c.point))
            << "at " << c.point.x << "," << c.point.y << " on " << c.track.area.left << ".." << c.track.area.right;
    }
}

// The opposite direction: value 50 of 100 moves the thumb by half of the 200 pixels, to left=100.
// Across the track it is centred, (12 - 10) / 2 = 1. On the vertical track value 25 leaves 75
// pixels above the thumb.
TEST(SliderGeometry, ThumbFollowsTheValue)
{
    const SliderTrack wide = {{0, 0, 210, 12}, true, {10, 10}, 0, 100};
    const SliderTrack tall = {{0, 0, 12, 110}, false, {10, 10}, 0, 100};
    // There is no range to divide by here, and the thumb rests at the start of the track.
    const SliderTrack empty = {{0, 0, 210, 12}, true, {10, 10}, 3, 3};
    struct Case {
        SliderTrack track;
        int value;
        RECT expected;
    } cases[] = {
        {wide, 0, {0, 1, 10, 11}},     {wide, 50, {100, 1, 110, 11}}, {wide, 100, {200, 1, 210, 11}},
        {tall, 0, {1, 100, 11, 110}},  {tall, 100, {1, 0, 11, 10}},   {tall, 25, {1, 75, 11, 85}},
        {empty, 3, {0, 1, 10, 11}},
    };
    for (const Case& c : cases) {
        const RECT r = SkinUI::SliderThumbRect(c.track, c.value);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.value << ": " << r.left << "," << r.top << "," << r.right << ","
                                                << r.bottom;
    }
}

// One attribute and the property it should change. The reader widens its result to long long, so
// sizes, colours, flags and numbers share one table.
struct SliderAttributeCase {
    const wchar_t* name;
    const wchar_t* value;
    std::function<long long(CSliderUI&)> read;
    long long expected;
};

// Broken text does not keep the default: the step starts at 1, yet "many" leaves 0. A size with
// one number gets a height of 0, and "yes" does not count as true.
TEST(SliderAttributes, ValidAndBrokenValues)
{
    // Sizes are packed as width * 1000 + height, so 14,20 reads as 14020 and one comparison covers
    // both numbers.
    const SliderAttributeCase cases[] = {
        {L"thumbsize", L"14,20", [](CSliderUI& s) { return s.GetThumbSize().cx * 1000 + s.GetThumbSize().cy; }, 14020},
        {L"thumbsize", L"14", [](CSliderUI& s) { return s.GetThumbSize().cx * 1000 + s.GetThumbSize().cy; }, 14000},
        {L"thumbsize", L"", [](CSliderUI& s) { return s.GetThumbSize().cx * 1000 + s.GetThumbSize().cy; }, 0},
        {L"thumbcolor", L"#FF00FF00", [](CSliderUI& s) { return s.GetThumbColor(); }, 0xFF00FF00},
        {L"thumbcolor", L"FF102030", [](CSliderUI& s) { return s.GetThumbColor(); }, 0xFF102030},
        {L"thumbcolor", L"green", [](CSliderUI& s) { return s.GetThumbColor(); }, 0},
        {L"step", L"5", [](CSliderUI& s) { return s.GetStep(); }, 5},
        {L"step", L"many", [](CSliderUI& s) { return s.GetStep(); }, 0},
        {L"imm", L"true", [](CSliderUI& s) { return s.IsImmediateMode(); }, 1},
        {L"imm", L"yes", [](CSliderUI& s) { return s.IsImmediateMode(); }, 0},
        {L"value", L"40", [](CSliderUI& s) { return s.GetProgressValue(); }, 40},
        {L"hor", L"false", [](CSliderUI& s) { return s.IsHorizontal(); }, 0},
    };
    for (const SliderAttributeCase& c : cases) {
        // A new slider per case, so that a value left by one case cannot hide a failure in the
        // next.
        CSliderUI slider;
        slider.ApplyAttribute(c.name, c.value);
        EXPECT_EQ(c.expected, c.read(slider)) << c.name << "=" << c.value;
    }
    CSliderUI slider;
    // Three different file names, so that an attribute stored in the wrong image property shows
    // up.
    slider.ApplyAttribute(L"thumbimage", L"file='a.png'");
    slider.ApplyAttribute(L"thumbhotimage", L"file='b.png'");
    slider.ApplyAttribute(L"thumbpushedimage", L"file='c.png'");
    EXPECT_TRUE(slider.GetThumbImage() == L"file='a.png'");
    EXPECT_TRUE(slider.GetThumbHotImage() == L"file='b.png'");
    EXPECT_TRUE(slider.GetThumbPushedImage() == L"file='c.png'");
    // Defaults of untouched sliders. The input tests below take their coordinates from the 10
    // pixel thumb.
    EXPECT_EQ(10, CSliderUI().GetThumbSize().cx);
    EXPECT_EQ(1, CSliderUI().GetStep());
    EXPECT_EQ(12, CSliderUI().GetFixedCy());
    EXPECT_EQ(static_cast<UINT>(DT_CENTER | DT_SINGLELINE), CSliderUI().GetTextStyle());
}

// Uses the same area as the wide track above, so with the default range a point gives (x - 5) / 2,
// rounded down and held to 0..100.
class SliderInput : public ::testing::Test {
protected:
    // The type is a parameter so that CSliderExUI gets the same area and name. The name is what
    // appears after the colon in Raised().
    template <typename Slider = CSliderUI>
    Slider* NewSlider(const wchar_t* attributes = L"")
    {
        auto* slider = host_.Add(new Slider, RECT{0, 0, 210, 12});
        slider->SetControlName(L"volume");
        slider->ApplyAttributeString(attributes);
        return slider;
    }
    // Counts from the start of the test, so the expected numbers below are running totals.
    int Changes() const
    {
        int count = 0;
        for (const auto& entry : host_.log.entries) {
            count += entry.type == L"valuechanged" ? 1 : 0;
        }
        return count;
    }

    ControlHost host_{300, 100};
};

// While the button is held the value follows the mouse, x=185 giving 180 / 2 = 90, but the
// notification waits for the release. The release point is itself evaluated, which is why x=400
// ends at 100.
TEST_F(SliderInput, PressTakesTheValueSilentlyAndReleaseReportsIt)
{
    CSliderUI* slider = NewSlider();
    Send(slider, SkinUI::kUIEventButtonDown, POINT{105, 6});
    EXPECT_EQ(50, slider->GetProgressValue());
    EXPECT_NE(0u, slider->GetSliderState() & SkinUI::kButtonCaptured);
    EXPECT_EQ(0, Changes());
    Send(slider, SkinUI::kUIEventMouseMove, POINT{155, 6});
    Send(slider, SkinUI::kUIEventMouseMove, POINT{185, 6});
    EXPECT_EQ(90, slider->GetProgressValue());
    EXPECT_EQ(0, Changes());
    Send(slider, SkinUI::kUIEventButtonUp, POINT{400, 6});  // released beyond the end
    EXPECT_EQ(100, slider->GetProgressValue());
    EXPECT_EQ(1, Changes());
    EXPECT_EQ(0u, slider->GetSliderState() & SkinUI::kButtonCaptured);
    // Moves after the release change nothing.
    Send(slider, SkinUI::kUIEventMouseMove, POINT{5, 6});
    EXPECT_EQ(100, slider->GetProgressValue());
    // Comparing the whole list also shows that no other kind of notification was raised.
    EXPECT_EQ(std::vector<std::wstring>({L"valuechanged:volume"}), host_.Raised());
}

TEST_F(SliderInput, ImmediateModeReportsEveryMove)
{
    CSliderUI* slider = NewSlider(L"imm=\"true\"");
    Send(slider, SkinUI::kUIEventButtonDown, POINT{20, 6});
    // Four moves, to x=30, 50, 70 and 90, give the values 12, 22, 32 and 42. The total of 4 shows
    // that the press itself reported nothing.
    for (int x = 30; x <= 90; x += 20) {
        Send(slider, SkinUI::kUIEventMouseMove, POINT{x, 6});
    }
    EXPECT_EQ(4, Changes());
    Send(slider, SkinUI::kUIEventButtonUp, POINT{90, 6});
    // The release reports once more, although the last move had already set 42.
    EXPECT_EQ(5, Changes());
    EXPECT_EQ(42, slider->GetProgressValue());
}

TEST_F(SliderInput, WheelStepsAndStaysInRange)
{
    CSliderUI* slider = NewSlider(L"value=\"100\" step=\"7\"");
    // Already at the maximum: the value stays at 100, but the notification is still sent.
    Send(slider, SkinUI::kUIEventScrollWheel, POINT{105, 6}, 0);
    EXPECT_EQ(100, slider->GetProgressValue());
    EXPECT_EQ(1, Changes());
    Send(slider, SkinUI::kUIEventScrollWheel, POINT{105, 6}, 1);
    EXPECT_EQ(93, slider->GetProgressValue());
    EXPECT_EQ(2, Changes());
}

// Unlike the plain slider, this one reports on the press as well as on the release, even when the
// value stays at 50.
TEST_F(SliderInput, SliderExReportsEveryPressAndIgnoresTheWheel)
{
    auto* slider = NewSlider<CSliderExUI>(L"value=\"50\"");
    EXPECT_STREQ(L"Sliderex", slider->GetTypeName());
    EXPECT_EQ(slider, slider->LookupInterface(L"Sliderex"));
    // It answers to its own name and to Progress but not to Slider, so code that looks up a Slider
    // will not find it.
    EXPECT_EQ(nullptr, slider->LookupInterface(L"Slider"));
    EXPECT_NE(nullptr, slider->LookupInterface(L"Progress"));
    Send(slider, SkinUI::kUIEventButtonDown, POINT{105, 6});  // the same value
    EXPECT_EQ(1, Changes());
    Send(slider, SkinUI::kUIEventButtonUp, POINT{105, 6});
    EXPECT_EQ(2, Changes());
    Send(slider, SkinUI::kUIEventScrollWheel, POINT{105, 6}, 0);
    EXPECT_EQ(50, slider->GetProgressValue());
    EXPECT_EQ(2, Changes());
}

TEST_F(SliderInput, DisabledSliderIgnoresPressesAndLosesItsState)
{
    CSliderUI* slider = NewSlider();
    Send(slider, SkinUI::kUIEventMouseEnter, POINT{105, 6});
    EXPECT_NE(0u, slider->GetSliderState() & SkinUI::kButtonHot);
    EXPECT_EQ(SkinUI::kUIBehaviorWantsSetCursor, slider->GetBehaviorFlags());
    slider->SetAcceptsKeyboard(true);
    EXPECT_EQ(static_cast<UINT>(SkinUI::kUIBehaviorWantsSetCursor | SkinUI::kUIBehaviorTabStop), slider->GetBehaviorFlags());
    // Disabling must clear the hot bit set by the earlier enter event, since no leave event is
    // sent here.
    slider->SetUsable(false);
    EXPECT_EQ(0u, slider->GetSliderState());
    EXPECT_EQ(0u, slider->GetBehaviorFlags());
    // On a usable slider this press would give 50.
    Send(slider, SkinUI::kUIEventButtonDown, POINT{105, 6});
    Send(slider, SkinUI::kUIEventButtonUp, POINT{105, 6});
    EXPECT_EQ(0, slider->GetProgressValue());
    EXPECT_EQ(0, Changes());
}

// The area is 110 pixels high, so y=2 lies above the half thumb and gives 100, y=55 gives 50, and
// y=109 lies below 105 and gives 0.
TEST_F(SliderInput, VerticalSliderHasItsMaximumAtTheTop)
{
    auto* slider = host_.Add(new CSliderUI, RECT{10, 0, 22, 110});
    slider->ApplyAttribute(L"hor", L"false");
    Send(slider, SkinUI::kUIEventButtonDown, POINT{16, 2});
    EXPECT_EQ(100, slider->GetProgressValue());
    Send(slider, SkinUI::kUIEventMouseMove, POINT{16, 55});
    EXPECT_EQ(50, slider->GetProgressValue());
    Send(slider, SkinUI::kUIEventButtonUp, POINT{16, 109});
    EXPECT_EQ(0, slider->GetProgressValue());
}

// Both possible divisors, the range and the travel, are zero here, and painting has to cope with
// that as well as the events.
TEST_F(SliderInput, EmptyRangeAndATrackNoWiderThanTheThumbNeverFault)
{
    auto* slider = host_.Add(new CSliderUI, RECT{0, 0, 10, 12});
    slider->ApplyAttributeString(L"min=\"5\" max=\"5\"");
    Send(slider, SkinUI::kUIEventButtonDown, POINT{5, 6});
    Send(slider, SkinUI::kUIEventMouseMove, POINT{6, 6});
    Send(slider, SkinUI::kUIEventButtonUp, POINT{7, 6});
    EXPECT_EQ(5, slider->GetProgressValue());
    OffscreenDib dib(20, 20, 0xFFFFFFFF);
    PaintInto(slider, dib);
    const RECT thumb = slider->GetThumbRect();
    EXPECT_EQ(0, thumb.left);
}

// Each state's image has a colour of its own and exactly the default thumb size, so a count of 100
// means that the whole thumb shows that image.
class SliderPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        StoreSkinPng(L"slider_test/thumb.png", 10, 10, std::vector<DWORD>(100, 0xFF0000FF));
        StoreSkinPng(L"slider_test/thumb_hot.png", 10, 10, std::vector<DWORD>(100, 0xFF00FF00));
        StoreSkinPng(L"slider_test/thumb_pushed.png", 10, 10, std::vector<DWORD>(100, 0xFFFF00FF));
    }
    CSliderUI* NewSlider(const wchar_t* attributes)
    {
        auto* slider = host_.Add(new CSliderUI, RECT{20, 20, 230, 32});
        slider->ApplyAttributeString(attributes);
        return slider;
    }
    // How many pixels of the thumb rectangle show the colour.
    int ThumbPixels(CSliderUI* slider, DWORD rgb)
    {
        // A new white bitmap per call, so pixels from an earlier state cannot be counted.
        OffscreenDib dib(260, 60, 0xFFFFFFFF);
        PaintInto(slider, dib);
        return dib.CountRgb(slider->GetThumbRect(), rgb);
    }

    ControlHost host_{260, 60};
};

constexpr const wchar_t* kThumbImages =
    L"value=\"50\" thumbimage=\"file='slider_test/thumb.png'\" thumbhotimage=\"file='slider_test/thumb_hot.png'\" "
    L"thumbpushedimage=\"file='slider_test/thumb_pushed.png'\"";

// The slider starts at x=20, so value 50 puts the thumb at 20 + 100 = 120. The events hit its
// centre, x=125, which maps back to 50 and keeps the thumb in place.
TEST_F(SliderPaint, ThumbImagePerState)
{
    CSliderUI* slider = NewSlider(kThumbImages);
    const RECT thumb = slider->GetThumbRect();
    EXPECT_EQ(120, thumb.left);
    EXPECT_EQ(21, thumb.top);
    EXPECT_EQ(100, ThumbPixels(slider, 0x0000FF));
    Send(slider, SkinUI::kUIEventMouseEnter, POINT{125, 26});
    EXPECT_EQ(100, ThumbPixels(slider, 0x00FF00));
    Send(slider, SkinUI::kUIEventButtonDown, POINT{125, 26});
    EXPECT_EQ(100, ThumbPixels(slider, 0xFF00FF));
    Send(slider, SkinUI::kUIEventButtonUp, POINT{125, 26});
    EXPECT_EQ(100, ThumbPixels(slider, 0x00FF00));
}

TEST_F(SliderPaint, HotWithoutAHotImageShowsTheNormalThumb)
{
    CSliderUI* slider = NewSlider(L"value=\"0\" thumbimage=\"file='slider_test/thumb.png'\"");
    Send(slider, SkinUI::kUIEventMouseEnter, POINT{25, 26});
    EXPECT_EQ(100, ThumbPixels(slider, 0x0000FF));
}

TEST_F(SliderPaint, ThumbColourWinsOverEveryImage)
{
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // NewSlider to apply it.
    CSliderUI* slider = NewSlider((std::wstring(kThumbImages) + L" thumbcolor=\"#FFFF8000\" thumbsize=\"8,12\"").c_str());
    OffscreenDib dib(260, 60, 0xFFFFFFFF);
    PaintInto(slider, dib);
    const RECT thumb = slider->GetThumbRect();
    EXPECT_EQ(8, thumb.right - thumb.left);
    EXPECT_EQ(12, thumb.bottom - thumb.top);
    EXPECT_EQ(96, dib.CountRgb(thumb, 0xFF8000));
    const RECT all = {0, 0, 260, 60};
    // The thumb covers 8 * 12 = 96 pixels. The same count over the whole bitmap shows that the
    // colour is not painted outside the thumb.
    EXPECT_EQ(96, dib.CountRgb(all, 0xFF8000));
    EXPECT_EQ(0, dib.CountRgb(all, 0x0000FF));
    Send(slider, SkinUI::kUIEventMouseEnter, POINT{125, 26});
    PaintInto(slider, dib);
    EXPECT_EQ(0, dib.CountRgb(all, 0x00FF00));
}

}  // namespace
