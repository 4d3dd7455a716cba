/*
 * Checks the stacking arithmetic on plain values, without controls. Small builders put together
 * children and a frame, PlanStack turns them into a rectangle per child and the size needed, and a
 * table holds the expected results. How big a child wants to be comes from a callback: the table
 * cases answer with the fixed size, and the last test records what room the callback is offered.
 * The cases stack downwards, so heights run along the stack and widths across it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/rect_compare.h"
#include "ui/core/layout/stack_plan.h"

using SkinUI::LayoutScrollState;
using SkinUI::PlanStack;
using SkinUI::StackChild;
using SkinUI::StackCrossAlign;
using SkinUI::StackFrame;
using SkinUI::StackPlan;
using testing_support::SameRect;

namespace {

// A height of 0 makes the child flexible, and a width of 0 makes it fill the content's width. The
// builders below take and return the child by value, so they can be nested in the table.
StackChild Fixed(int cx, int cy)
{
    StackChild child;
    child.fixed = SIZE{cx, cy};
    return child;
}

// Limits just the height, the direction of the stack; the width keeps its default limits.
StackChild WithLimits(StackChild child, int minCy, int maxCy)
{
    child.minimum.cy = minCy;
    child.maximum.cy = maxCy;
    return child;
}

StackChild WithMargin(StackChild child, RECT margin)
{
    child.margin = margin;
    return child;
}

StackChild NotLaidOut(StackChild child)
{
    child.laidOut = false;
    return child;
}

// A plain control wants its fixed size whatever the room.
StackPlan PlanPlain(const StackFrame& frame, const std::vector<StackChild>& children)
{
    return PlanStack(frame, children, [&](std::size_t index, SIZE) { return children[index].fixed; });
}

struct StackCase {
    const char* name;
    StackFrame frame;
    std::vector<StackChild> children;
    // Children that are not laid out need an entry too, because the lists are matched by index;
    // their zero rectangles are not compared.
    std::vector<RECT> expected;  // for every child; laid-out ones are checked
    // The size counts margins and spacing but not the content's corner or the scroll position.
    // With margins 5, 10, 15, 20 and a height of 40 it is 5 + 15 = 20 by 10 + 40 + 20 = 70. A
    // child that fills the width adds just its margins to it.
    SIZE needed;
};

StackFrame Frame(RECT content, int spacing = 0, StackCrossAlign align = StackCrossAlign::Start)
{
    StackFrame frame;
    frame.content = content;
    frame.childSpacing = spacing;
    frame.align = align;
    return frame;
}

// The values of a state are whether the bar shows, its position and its range. A bar across the
// stack with 20 and 100 turns a width of 200 into 300 starting at -20, so a child of 60 is centred
// at (300 - 60) / 2 - 20 = 100.
StackFrame Scrolled(StackFrame frame, LayoutScrollState along, LayoutScrollState across)
{
    frame.alongBar = along;
    frame.acrossBar = across;
    return frame;
}

// Limits apply after the share is worked out: two flexible children in 100 get 50 each, a minimum
// of 80 raises the first, and the last takes the 20 that remain. The last flexible child also
// gives up the spacing a second time: after 20 and a gap of 10, 70 remain, less 10 is 60.
const StackCase kCases[] = {
    {"fixed and flexible children share 300 with 30 pixels left empty",
     Frame({0, 0, 200, 300}, 10),
     {Fixed(0, 50), Fixed(0, 70), Fixed(0, 0), Fixed(0, 0)},
     {{0, 0, 200, 50}, {0, 60, 200, 130}, {0, 140, 200, 215}, {0, 225, 200, 270}},
     {0, 270}},
    {"a fixed height above the maximum is laid out at the maximum",
     Frame({0, 0, 200, 300}),
     {WithLimits(Fixed(0, 150), 0, 100), Fixed(0, 20)},
     {{0, 0, 200, 100}, {0, 100, 200, 120}},
     {0, 120}},
    {"a flexible child is raised to its minimum and the last one takes the rest",
     Frame({0, 0, 200, 100}),
     {WithLimits(Fixed(0, 0), 80, 9999), Fixed(0, 0)},
     {{0, 0, 200, 80}, {0, 80, 200, 100}},
     {0, 100}},
    {"a flexible child is lowered to its maximum",
     Frame({0, 0, 200, 100}),
     {WithLimits(Fixed(0, 0), 0, 30), Fixed(0, 0)},
     {{0, 0, 200, 30}, {0, 30, 200, 100}},
     {0, 100}},
    {"margins move the child in and count in the needed size",
     Frame({0, 0, 200, 300}),
     {WithMargin(Fixed(0, 40), {5, 10, 15, 20})},
     {{5, 10, 185, 50}},
     {20, 70}},
    {"the content rectangle's corner and the spacing place the children",
     Frame({10, 20, 110, 220}, 5),
     {Fixed(0, 30), Fixed(60, 40)},
     {{10, 20, 110, 50}, {10, 55, 70, 95}},
     {60, 75}},
    {"hidden and floating children take neither room nor spacing; the spacing stays counted for the last flexible child",
     Frame({0, 0, 100, 100}, 10),
     {Fixed(0, 20), NotLaidOut(Fixed(0, 30)), Fixed(0, 0)},
     {{0, 0, 100, 20}, {0, 0, 0, 0}, {0, 30, 100, 90}},
     {0, 90}},
    {"centred children of width 100 in 0..301 span 100..200",
     Frame({0, 0, 301, 300}, 0, StackCrossAlign::Center),
     {Fixed(100, 20)},
     {{100, 0, 200, 20}},
     {100, 20}},
    {"right-aligned children end at the right less their right margin",
     Frame({0, 0, 300, 300}, 0, StackCrossAlign::End),
     {WithMargin(Fixed(100, 20), {3, 0, 10, 0})},
     {{190, 0, 290, 20}},
     {113, 20}},
    {"content that overflows needs 500 and moves up by the bar's value",
     Scrolled(Frame({0, 0, 200, 300}), {true, 50, 200}, {}),
     {Fixed(0, 100), Fixed(0, 100), Fixed(0, 100), Fixed(0, 100), Fixed(0, 100)},
     {{0, -50, 200, 50}, {0, 50, 200, 150}, {0, 150, 200, 250}, {0, 250, 200, 350}, {0, 350, 200, 450}},
     {0, 500}},
    {"a shown bar across the stack widens the room and shifts the start",
     Scrolled(Frame({0, 0, 200, 300}), {}, {true, 20, 100}),
     {Fixed(0, 10)},
     {{-20, 0, 280, 10}},
     {0, 10}},
    {"a centred child follows the bar across the stack",
     Scrolled(Frame({0, 0, 200, 300}, 0, StackCrossAlign::Center), {}, {true, 20, 100}),
     {Fixed(60, 10)},
     {{100, 0, 160, 10}},
     {60, 10}},
    {"flexible children get nothing when the fixed ones overflow",
     Frame({0, 0, 100, 100}),
     {Fixed(0, 80), Fixed(0, 0), Fixed(0, 50)},
     {{0, 0, 100, 80}, {0, 80, 100, 80}, {0, 80, 100, 130}},
     {0, 130}},
    {"nothing laid out needs nothing, not minus the spacing",
     Frame({0, 0, 100, 100}, 10),
     {NotLaidOut(Fixed(0, 30))},
     {{0, 0, 0, 0}},
     {0, 0}},
};

TEST(StackPlan, PlacesChildrenAsTheTableSays)
{
    for (const StackCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const StackPlan plan = PlanPlain(c.frame, c.children);
        // The loop below indexes the plan by child, so a plan of another length has to stop the
        // test here.
        ASSERT_EQ(plan.bounds.size(), c.children.size());
        for (std::size_t i = 0; i < c.children.size(); ++i) {
            if (c.children[i].laidOut) {
                EXPECT_PRED2(SameRect, plan.bounds[i], c.expected[i]) << "child " << i;
            }
        }
        EXPECT_EQ(plan.needed.cx, c.needed.cx);
        EXPECT_EQ(plan.needed.cy, c.needed.cy);
    }
}

// A child that wants all the height it is offered takes it in the placing
// pass, where the offer is what remains.
TEST(StackPlan, OffersEachChildTheRoomThatRemains)
{
    const StackFrame frame = Frame({0, 0, 120, 200}, 10);
    const std::vector<StackChild> children = {WithMargin(Fixed(0, 0), {0, 5, 0, 0}), Fixed(0, 0)};
    std::vector<SIZE> offers;
    // Answering with a size of zero keeps both children flexible, so the offers depend on the
    // frame, the margin and the share alone.
    PlanStack(frame, children, [&](std::size_t, SIZE available) {
        offers.push_back(available);
        return SIZE{0, 0};
    });
    // PlanStack asks about each child twice, first to measure and then to place. Offers 0 and 1
    // therefore belong to the measuring pass, 2 and 3 to the placing pass.
    ASSERT_EQ(offers.size(), 4u);
    EXPECT_EQ(offers[0].cy, 200);  // measuring pass: the whole height
    EXPECT_EQ(offers[2].cy, 195);  // placing pass: less the top margin
    // The first child takes the share (200 - 5 - 10) / 2 = 92; the second is
    // offered 200 - 5 - 92 - 10.
    EXPECT_EQ(offers[3].cy, 93);
    // The first child has no side margins, so it is offered the full width.
    EXPECT_EQ(offers[2].cx, 120);
}

}  // namespace
