// The vertical and horizontal layouts laid out without a window: the same
// arithmetic through real controls, their attributes and the scroll bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/probe_control.h"
#include "support/rect_compare.h"
#include "ui/core/layout/horizontal_layout_ui.h"
#include "ui/core/layout/vertical_layout_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CControlUI;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CLinearLayoutUI;
using SkinUI::CScrollBarUI;
using SkinUI::CVerticalLayoutUI;
using testing_support::DisposeOnExit;
using testing_support::SameRect;

namespace {

// The attributes go on before the child is appended, so its size, margins and visibility are set
// by the time the layout first measures it. Taking the common base lets the vertical and the
// horizontal tests share the helper. The tests dispose just the layout; the returned pointer is
// for looking at the child, not for freeing it.
CControlUI* AddChild(CLinearLayoutUI* layout, const wchar_t* attributes)
{
    auto* child = new CControlUI;
    child->ApplyAttributeString(attributes);
    layout->AppendChild(child);
    return child;
}

void ExpectChildBounds(CLinearLayoutUI* layout, const std::vector<RECT>& expected)
{
    // A failed ASSERT leaves this helper, not the test that called it. Here it keeps the loop from
    // reading past the end of the expected list when the counts differ.
    ASSERT_EQ(layout->GetChildCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < layout->GetChildCount(); ++i) {
        EXPECT_PRED2(SameRect, layout->GetChildAt(i)->GetBounds(), expected[i]) << "child " << i;
    }
}

// Worked out, the share is 300 - 50 - 70 - 3 * 10 = 150, halved to 75. The last flexible child is
// sized differently: 75 pixels remain below its start, and the three gaps are taken off once more,
// which leaves 45. That is where the 30 empty pixels come from.
TEST(VerticalLayout, SharesTheHeightBetweenFixedAndFlexibleChildren)
{
    DisposeOnExit<CVerticalLayoutUI> layout(new CVerticalLayoutUI);
    layout->ApplyAttributeString(L"childpadding=\"10\" inset=\"5,6,7,8\"");
    AddChild(layout.get(), L"height=\"50\"");
    AddChild(layout.get(), L"height=\"70\"");
    AddChild(layout.get(), L"");
    AddChild(layout.get(), L"");
    layout->SetBounds(RECT{0, 0, 212, 314}, false);
    // Inside the inset the content is 5,6 - 205,306: 300 high, as in the
    // worked case (50, 70, 75 and 45, with 30 pixels left empty).
    ExpectChildBounds(layout.get(), {{5, 6, 205, 56}, {5, 66, 205, 136}, {5, 146, 205, 221}, {5, 231, 205, 276}});
}

// Margins count at the sides but not in the middle. Left gives 0 + 3 = 3 and right gives 301 - 10
// - 100 = 191, while centring ignores both margins: (301 - 100) / 2 rounds down to 100.
TEST(VerticalLayout, AlignsChildrenAcrossByChildAlign)
{
    struct Case {
        const wchar_t* align;
        RECT expected;
    } cases[] = {
        {L"left", {3, 0, 103, 20}},
        {L"center", {100, 0, 200, 20}},
        {L"right", {191, 0, 291, 20}},
        {L"middle", {191, 0, 291, 20}},  // not a value: "right" stays
    };
    for (const Case& c : cases) {
        DisposeOnExit<CVerticalLayoutUI> layout(new CVerticalLayoutUI);
        // Setting "right" first gives the unknown value something to leave in place. For the valid
        // values it also shows that the later setting wins.
        layout->ApplyAttribute(L"childalign", L"right");
        layout->ApplyAttribute(L"childalign", c.align);
        AddChild(layout.get(), L"width=\"100\" height=\"20\" padding=\"3,0,10,0\"");
        layout->SetBounds(RECT{0, 0, 301, 300}, false);
        // The wide name is narrowed character by character for the failure message, which works
        // because the names in the table are plain ASCII.
        EXPECT_PRED2(SameRect, layout->GetChildAt(0)->GetBounds(), c.expected)
            << std::string(c.align, c.align + wcslen(c.align));
    }
}

TEST(VerticalLayout, SkipsHiddenChildrenAndPlacesFloatingOnes)
{
    DisposeOnExit<CVerticalLayoutUI> layout(new CVerticalLayoutUI);
    AddChild(layout.get(), L"height=\"40\"");
    AddChild(layout.get(), L"height=\"40\" visible=\"false\"");
    // The fractions are of the layout's size and the pixels are added to them: the layout is 300
    // wide, so left is 150 + 10 = 160 and right is 150 + 50 = 200. The vertical fractions are 0,
    // so 5 and 25 stand as given.
    CControlUI* floating = AddChild(layout.get(), L"float=\"0.5,0,0.5,0\" pos=\"10,5,50,25\"");
    AddChild(layout.get(), L"height=\"30\"");
    layout->AttachManager(nullptr, nullptr, false);  // the children learn their parent
    layout->SetBounds(RECT{100, 50, 400, 350}, false);
    EXPECT_PRED2(SameRect, layout->GetChildAt(0)->GetBounds(), (RECT{100, 50, 400, 90}));
    // This child starts at 90, right under the first one, so neither the hidden child nor the
    // floating one has pushed it down.
    EXPECT_PRED2(SameRect, layout->GetChildAt(3)->GetBounds(), (RECT{100, 90, 400, 120}));
    // Relative to the layout 160,5 - 200,25.
    EXPECT_PRED2(SameRect, floating->GetBoundsInParent(), (RECT{160, 5, 200, 25}));
}

// One layout goes through overflow, scrolling, a repeated pass and shrinking. The blocks build on
// each other: the offset of 50 set in the second is still in force when the children are removed.
TEST(VerticalLayout, ShowsTheScrollBarWhenTheChildrenOverflow)
{
    DisposeOnExit<CVerticalLayoutUI> layout(new CVerticalLayoutUI);
    layout->ApplyAttribute(L"vscrollbar", L"true");
    for (int i = 0; i < 5; ++i) {
        AddChild(layout.get(), L"height=\"100\"");
    }
    layout->SetBounds(RECT{0, 0, 200, 300}, false);
    CScrollBarUI* bar = layout->GetVertScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsShown());
    // The range is the part that does not fit: 5 * 100 - 300 = 200.
    EXPECT_EQ(bar->GetValueRange(), 200);
    EXPECT_EQ(bar->GetScrollValue(), 0);
    // The width is read from the bar, so the rectangles below hold whatever thickness it has by
    // default.
    const int barWidth = bar->GetFixedCx();
    EXPECT_GT(barWidth, 0);
    // Laid out again with the bar's width taken from the content.
    EXPECT_PRED2(SameRect, layout->GetChildAt(4)->GetBounds(), (RECT{0, 400, 200 - barWidth, 500}));
    EXPECT_PRED2(SameRect, bar->GetBounds(), (RECT{200 - barWidth, 0, 200, 300}));

    // Scrolling moves the children at once, with no SetBounds in between: the first child goes
    // from 0 to -50 and the bar takes over the same value.
    layout->SetScrollOffset(SIZE{0, 50});
    EXPECT_EQ(bar->GetScrollValue(), 50);
    EXPECT_PRED2(SameRect, layout->GetChildAt(0)->GetBounds(), (RECT{0, -50, 200 - barWidth, 50}));
    // A new layout pass keeps the scroll position.
    layout->SetBounds(RECT{0, 0, 200, 300}, false);
    EXPECT_PRED2(SameRect, layout->GetChildAt(1)->GetBounds(), (RECT{0, 50, 200 - barWidth, 150}));

    // Content that fits again hides the bar.
    for (int i = 0; i < 3; ++i) {
        // Removing index 0 three times drops the first three children, because the others move up
        // a place each time. The two left need 200 of the 300 pixels.
        layout->RemoveChildAt(0);
    }
    layout->SetBounds(RECT{0, 0, 200, 300}, false);
    EXPECT_FALSE(bar->IsShown());
    // The top is 0, not -50, and the width is 200 again, so the hidden bar neither shifts the
    // content nor takes room from it.
    EXPECT_PRED2(SameRect, layout->GetChildAt(0)->GetBounds(), (RECT{0, 0, 200, 100}));
}

TEST(VerticalLayout, AppliesThePendingScrollOnceAtTheNextLayout)
{
    DisposeOnExit<CVerticalLayoutUI> layout(new CVerticalLayoutUI);
    layout->ApplyAttribute(L"vscrollbar", L"true");
    for (int i = 0; i < 10; ++i) {
        AddChild(layout.get(), L"height=\"40\"");
    }
    // The position is given before the first layout, when there is no range to scroll in yet. The
    // pass then finds 10 * 40 = 400 in 200, a range of 200 that 120 fits into, and puts the fourth
    // child at 3 * 40 - 120 = 0.
    layout->SetPendingScrollY(120);
    layout->SetBounds(RECT{0, 0, 100, 200}, false);
    EXPECT_EQ(layout->GetScrollOffset().cy, 120);
    EXPECT_EQ(layout->GetChildAt(3)->GetBounds().top, 0);
    // Going back to 0 and laying out again shows that the pending value was used up. Had it been
    // kept, the second pass would scroll to 120 again.
    layout->SetScrollOffset(SIZE{0, 0});
    layout->SetBounds(RECT{0, 0, 100, 200}, false);
    EXPECT_EQ(layout->GetScrollOffset().cy, 0);
}

// The widths follow the vertical case: 50, 70, a share of 75 and a last child of 45. Across the
// stack, maxheight cuts the second child to 30, and the third loses its top and bottom margins,
// which leaves 4 to 94.
TEST(HorizontalLayout, StacksLeftToRightWithTheSameArithmetic)
{
    DisposeOnExit<CHorizontalLayoutUI> layout(new CHorizontalLayoutUI);
    layout->ApplyAttributeString(L"childpadding=\"10\"");
    AddChild(layout.get(), L"width=\"50\"");
    AddChild(layout.get(), L"width=\"70\" maxheight=\"30\"");
    AddChild(layout.get(), L"padding=\"0,4,0,6\"");
    AddChild(layout.get(), L"");
    layout->SetBounds(RECT{0, 0, 300, 100}, false);
    ExpectChildBounds(layout.get(), {{0, 0, 50, 100}, {60, 0, 130, 30}, {140, 4, 215, 94}, {225, 0, 270, 100}});
}

// As with the vertical layout, centring leaves the margins out: (150 - 50) / 2 = 50. Top gives 3,
// and bottom gives 150 - 10 - 50 = 90.
TEST(HorizontalLayout, AlignsChildrenDownByChildVAlign)
{
    struct Case {
        const wchar_t* align;
        RECT expected;
    } cases[] = {
        {L"top", {0, 3, 20, 53}},
        {L"vcenter", {0, 50, 20, 100}},
        {L"bottom", {0, 90, 20, 140}},
    };
    for (const Case& c : cases) {
        DisposeOnExit<CHorizontalLayoutUI> layout(new CHorizontalLayoutUI);
        layout->ApplyAttribute(L"childvalign", c.align);
        AddChild(layout.get(), L"width=\"20\" height=\"50\" padding=\"0,3,0,10\"");
        layout->SetBounds(RECT{0, 0, 300, 150}, false);
        EXPECT_PRED2(SameRect, layout->GetChildAt(0)->GetBounds(), c.expected);
    }
}

TEST(HorizontalLayout, ShowsTheHorizontalBarWhenTheChildrenOverflow)
{
    DisposeOnExit<CHorizontalLayoutUI> layout(new CHorizontalLayoutUI);
    layout->ApplyAttribute(L"hscrollbar", L"true");
    for (int i = 0; i < 4; ++i) {
        AddChild(layout.get(), L"width=\"100\"");
    }
    layout->SetBounds(RECT{0, 0, 250, 80}, false);
    CScrollBarUI* bar = layout->GetHorzScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsShown());
    // Four children of 100 in a width of 250 leave 150 to scroll, and an offset of 30 puts the
    // second child at 100 - 30 = 70.
    EXPECT_EQ(bar->GetValueRange(), 150);
    layout->SetScrollOffset(SIZE{30, 0});
    EXPECT_EQ(layout->GetChildAt(1)->GetBounds().left, 70);
}

SkinUI::UIEventRecord MouseEvent(int type, int x, int y)
{
    SkinUI::UIEventRecord event;
    event.type = type;
    event.mousePoint = POINT{x, y};
    return event;
}

// The drag without a window: the preview leaves the position alone until the
// button is released; the immediate mode moves it at once.
TEST(LinearLayouts, SeparatorDragSetsTheFixedSize)
{
    // Both modes get the same events and must end at the same bounds. They differ just in where
    // the layout stands between press and release.
    struct Case {
        bool immediate;
        RECT positionWhileDragging;
    } cases[] = {{false, {0, 0, 100, 200}}, {true, {0, 0, 100, 152}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.immediate ? "immediate" : "preview");
        DisposeOnExit<CVerticalLayoutUI> layout(new CVerticalLayoutUI);
        layout->ApplyAttributeString(L"sepheight=\"4\" minheight=\"100\"");
        layout->SetSeparatorImmediate(c.immediate);
        layout->SetBounds(RECT{0, 0, 100, 200}, false);
        // With a size of 4 the band covers 196 to 200, so a press at 150 must not start a drag,
        // while the one at 198 does.
        SkinUI::UIEventRecord outside = MouseEvent(SkinUI::kUIEventButtonDown, 50, 150);
        layout->HandleEvent(outside);
        EXPECT_FALSE(layout->IsDraggingSeparator());

        SkinUI::UIEventRecord down = MouseEvent(SkinUI::kUIEventButtonDown, 50, 198);
        layout->HandleEvent(down);
        ASSERT_TRUE(layout->IsDraggingSeparator());
        // From 198 to 150 is 48 up, so the height becomes 200 - 48 = 152. The fixed height carries
        // the new size in both modes, even while the preview leaves the bounds alone, and the band
        // is reported at the new edge, 148 to 152.
        SkinUI::UIEventRecord move = MouseEvent(SkinUI::kUIEventMouseMove, 50, 150);
        layout->HandleEvent(move);
        EXPECT_EQ(layout->GetFixedCy(), 152);
        EXPECT_PRED2(SameRect, layout->GetSeparatorRect(true), (RECT{0, 148, 100, 152}));
        EXPECT_PRED2(SameRect, layout->GetBounds(), c.positionWhileDragging);
        // Another 130 up would leave 22, so the minimum of 100 holds.
        SkinUI::UIEventRecord tooFar = MouseEvent(SkinUI::kUIEventMouseMove, 50, 20);
        layout->HandleEvent(tooFar);
        EXPECT_EQ(layout->GetFixedCy(), 100);

        SkinUI::UIEventRecord up = MouseEvent(SkinUI::kUIEventButtonUp, 50, 20);
        layout->HandleEvent(up);
        EXPECT_FALSE(layout->IsDraggingSeparator());
        EXPECT_PRED2(SameRect, layout->GetBounds(), (RECT{0, 0, 100, 100}));
    }
}

TEST(LinearLayouts, AnswerTheirNamesAndSeparatorAttributes)
{
    DisposeOnExit<CVerticalLayoutUI> vertical(new CVerticalLayoutUI);
    DisposeOnExit<CHorizontalLayoutUI> horizontal(new CHorizontalLayoutUI);
    EXPECT_STREQ(vertical->GetTypeName(), L"VerticalLayout");
    EXPECT_STREQ(horizontal->GetTypeName(), L"HorizontalLayout");
    // The lookup hands out an untyped pointer, so it has to be the address of the layout class
    // itself. A base class's address may differ, and casting that back would go wrong.
    EXPECT_EQ(vertical->LookupInterface(L"VerticalLayout"), static_cast<void*>(vertical.get()));
    EXPECT_EQ(vertical->LookupInterface(L"HorizontalLayout"), nullptr);
    EXPECT_EQ(horizontal->LookupInterface(L"HorizontalLayout"), static_cast<void*>(horizontal.get()));
    EXPECT_NE(vertical->LookupInterface(L"IContainer"), nullptr);

    // A vertical layout reads its separator from sepheight and ignores sepwidth; the horizontal
    // one below does the reverse. The sign is kept, since it tells which edge the band lies on.
    vertical->ApplyAttributeString(L"sepheight=\"-6\" sepwidth=\"9\" sepimm=\"true\"");
    EXPECT_EQ(vertical->GetSeparatorSize(), -6);
    EXPECT_TRUE(vertical->IsSeparatorImmediate());
    // The value is compared with its case: "TRUE" does not switch the immediate mode on.
    horizontal->ApplyAttributeString(L"sepheight=\"9\" sepwidth=\"5\" sepimm=\"TRUE\"");
    EXPECT_EQ(horizontal->GetSeparatorSize(), 5);
    EXPECT_FALSE(horizontal->IsSeparatorImmediate());
    // Only a layout with a separator asks for the cursor, and only while enabled.
    EXPECT_EQ(vertical->GetBehaviorFlags(), static_cast<UINT>(SkinUI::kUIBehaviorWantsSetCursor));
    vertical->SetUsable(false);
    EXPECT_EQ(vertical->GetBehaviorFlags(), 0u);
    horizontal->SetSeparatorSize(0);
    EXPECT_EQ(horizontal->GetBehaviorFlags(), 0u);
}

}  // namespace
