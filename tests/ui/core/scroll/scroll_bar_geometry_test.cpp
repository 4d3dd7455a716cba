/*
 * Checks where a scroll bar places its thumb and its two buttons for a given size, range and
 * value. A table of cases drives one parameterised test that sets up a fresh bar and compares
 * three rectangles. The separate tests cover the defaults, turning the bar, changing the range and
 * moving the bar, where the parts have to follow without a new SetBounds call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "support/probe_control.h"
#include "support/rect_compare.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CScrollBarUI;
using testing_support::DisposeOnExit;
using testing_support::SameRect;

namespace {

// One bar setup and the rectangles expected from it. A hidden button is not expected as all zeros
// but as an empty rectangle at its own end of the bar, such as {10, 220, 10, 220} for a bar that
// ends at 220.
struct ThumbCase {
    const char* name;
    bool horizontal;
    RECT bounds;
    bool firstButton;
    bool secondButton;
    int range;
    int value;
    RECT thumb;
    RECT first;
    RECT second;
};

std::ostream& operator<<(std::ostream& out, const ThumbCase& c) { return out << c.name; }

class ScrollBarThumb : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(ScrollBarThumb, PartsFollowTheVisibleShareAndTheValue)
{
    const ThumbCase& c = GetParam();
    DisposeOnExit<CScrollBarUI> bar(new CScrollBarUI);
    bar->SetHorizontal(c.horizontal);
    bar->SetShowFirstButton(c.firstButton);
    bar->SetShowSecondButton(c.secondButton);
    bar->SetValueRange(c.range);
    // The range has to be set before the value, because the value is clamped to the range in
    // force: 10000 against the default range would end as 100.
    bar->SetScrollValue(c.value, false);
    bar->SetBounds(c.bounds);
    EXPECT_PRED2(SameRect, c.thumb, bar->GetThumbRect());
    EXPECT_PRED2(SameRect, c.first, bar->GetFirstButtonRect());
    EXPECT_PRED2(SameRect, c.second, bar->GetSecondButtonRect());
}

constexpr RECT kNoThumb = {0, 0, 0, 0};

// The thumb is never expected shorter than the bar is thick: 100 x 100 / 10100 gives 0, which is
// raised to 4 and leaves 96 free pixels. Divisions truncate, so half of INT_MAX lands at 47, not
// 48. A bar of 6 cannot hold two buttons of 4, so they share it as 3 and 3. A bar of 8 with one
// button has 4 left, which is expected to show no thumb.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBarThumb,
    ::testing::Values(
        // 200 x 200 / 300 = 133 long, (200 - 133) x 50 / 100 = 33 down.
        ThumbCase{"HalfWayOn200", false, {10, 20, 14, 220}, false, false, 100, 50,
                  {10, 53, 14, 186}, {10, 20, 10, 20}, {10, 220, 10, 220}},
        ThumbCase{"HalfWayOn200Horizontal", true, {10, 20, 210, 24}, false, false, 100, 50,
                  {43, 20, 176, 24}, {10, 20, 10, 20}, {210, 20, 210, 20}},
        ThumbCase{"RangeZeroFillsBetweenButtons", false, {0, 0, 4, 100}, true, true, 0, 0,
                  {0, 4, 4, 96}, {0, 0, 4, 4}, {0, 96, 4, 100}},
        ThumbCase{"HugeRangeKeepsTheMinimumThumb", false, {0, 0, 4, 100}, false, false, 10000, 0,
                  {0, 0, 4, 4}, {0, 0, 0, 0}, {0, 100, 0, 100}},
        ThumbCase{"HugeRangeAtTheEnd", false, {0, 0, 4, 100}, false, false, 10000, 10000,
                  {0, 96, 4, 100}, {0, 0, 0, 0}, {0, 100, 0, 100}},
        // 100 x 92 / 200 = 46 long, 46 x 100 / 100 + 4 = 50 down, ending on the second button.
        ThumbCase{"ButtonsShortenTheTrack", false, {0, 0, 4, 100}, true, true, 100, 100,
                  {0, 50, 4, 96}, {0, 0, 4, 4}, {0, 96, 4, 100}},
        ThumbCase{"ShorterThanItsButtons", false, {0, 0, 4, 6}, true, true, 100, 0,
                  kNoThumb, {0, 0, 4, 3}, {0, 3, 4, 6}},
        ThumbCase{"ShorterThanItsButtonsHorizontal", true, {0, 0, 6, 4}, true, true, 100, 0,
                  kNoThumb, {0, 0, 3, 4}, {3, 0, 6, 4}},
        ThumbCase{"OneButtonLeavesNoRoom", false, {0, 0, 4, 8}, false, true, 100, 0,
                  kNoThumb, {0, 0, 0, 0}, {0, 4, 4, 8}},
        // Products near the int limit must not overflow into a wrong place.
        ThumbCase{"RangeAtTheIntLimit", false, {0, 0, 4, 100}, false, false, INT_MAX, INT_MAX,
                  {0, 96, 4, 100}, {0, 0, 0, 0}, {0, 100, 0, 100}},
        ThumbCase{"RangeAtTheIntLimitHalfWay", false, {0, 0, 4, 100}, false, false, INT_MAX, INT_MAX / 2,
                  {0, 47, 4, 51}, {0, 0, 0, 0}, {0, 100, 0, 100}}),
    [](const ::testing::TestParamInfo<ThumbCase>& info) { return std::string(info.param.name); });

TEST(ScrollBarGeometry, NewBarIsVerticalFourPixelsWideWithTheDefaults)
{
    DisposeOnExit<CScrollBarUI> bar(new CScrollBarUI);
    EXPECT_FALSE(bar->IsHorizontal());
    EXPECT_EQ(4, bar->GetFixedCx());
    EXPECT_EQ(0, bar->GetFixedCy());
    EXPECT_EQ(100, bar->GetValueRange());
    EXPECT_EQ(0, bar->GetScrollValue());
    EXPECT_EQ(8, bar->GetLineStep());
    EXPECT_EQ(1, bar->GetSnapUnit());
    EXPECT_STREQ(L"ScrollBar", bar->GetTypeName());
    EXPECT_EQ(bar.get(), bar->LookupInterface(L"ScrollBar"));
    EXPECT_EQ(bar.get(), bar->LookupInterface(L"Control"));
    // Interface names are compared with case, so the lower-case spelling finds nothing.
    EXPECT_EQ(nullptr, bar->LookupInterface(L"scrollbar"));
}

TEST(ScrollBarGeometry, TurningSwapsTheThicknessOnlyWhenTheNewOneIsUnset)
{
    DisposeOnExit<CScrollBarUI> bar(new CScrollBarUI);
    // A thickness of 0 counts as unset: the new direction takes over the 4 and the old one drops
    // to 0. With a height of 9 already given, the turn further down leaves both numbers as they
    // are.
    bar->SetHorizontal(true);
    EXPECT_EQ(0, bar->GetFixedCx());
    EXPECT_EQ(4, bar->GetFixedCy());
    bar->SetHorizontal(false);
    EXPECT_EQ(4, bar->GetFixedCx());
    EXPECT_EQ(0, bar->GetFixedCy());

    bar->SetFixedCy(9);  // a height given before turning is kept
    bar->SetHorizontal(true);
    EXPECT_EQ(4, bar->GetFixedCx());
    EXPECT_EQ(9, bar->GetFixedCy());
}

TEST(ScrollBarGeometry, NewRangeLowersTheValueAndMovesTheThumb)
{
    DisposeOnExit<CScrollBarUI> bar(new CScrollBarUI);
    bar->SetBounds(RECT{0, 0, 4, 200});
    bar->SetScrollValue(100, false);
    // The thumb is 200 x 200 / 300 = 133 long, which leaves 67 free pixels, and at the end of the
    // range it has moved down by all of them.
    EXPECT_EQ(RECT({0, 67, 4, 200}).top, bar->GetThumbRect().top);
    bar->SetValueRange(40);
    EXPECT_EQ(40, bar->GetScrollValue());
    // 200 x 200 / 240 = 166 long, at the end of the track.
    EXPECT_PRED2(SameRect, RECT({0, 34, 4, 200}), bar->GetThumbRect());
    // A negative range is taken as 0. The value has to drop to 0 with it, and the thumb then fills
    // the whole track.
    bar->SetValueRange(-7);
    EXPECT_EQ(0, bar->GetValueRange());
    EXPECT_EQ(0, bar->GetScrollValue());
    EXPECT_PRED2(SameRect, RECT({0, 0, 4, 200}), bar->GetThumbRect());
}

TEST(ScrollBarGeometry, OffsetMovesTheButtonsAndTheThumbWithTheBar)
{
    DisposeOnExit<CScrollBarUI> bar(new CScrollBarUI);
    bar->SetShowFirstButton(true);
    bar->SetShowSecondButton(true);
    bar->SetBounds(RECT{0, 0, 4, 100});
    const RECT thumb = bar->GetThumbRect();
    // The thumb covers y 4 to 50 before the move and -26 to 20 after it. The parts keep window
    // coordinates, so they would stay behind if only the bar's own bounds were shifted.
    bar->OffsetBounds(5, -30, false);
    RECT expected = thumb;
    OffsetRect(&expected, 5, -30);
    EXPECT_PRED2(SameRect, expected, bar->GetThumbRect());
    EXPECT_PRED2(SameRect, RECT({5, -30, 9, -26}), bar->GetFirstButtonRect());
    EXPECT_PRED2(SameRect, RECT({5, 66, 9, 70}), bar->GetSecondButtonRect());
    EXPECT_PRED2(SameRect, RECT({5, -30, 9, 70}), bar->GetBounds());
}

}  // namespace
