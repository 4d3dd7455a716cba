/*
 * Computes the rectangles of stacked children without touching any control. PlanStack first
 * measures the children to learn how much height is claimed and how many want none, then goes
 * through them again to assign heights, widths and positions. Sizes come from the measure callback
 * and are held to the limits in StackChild. Scroll ranges enlarge the area to fill, and scroll
 * values shift the rectangles.
 */
#include "ui/core/layout/stack_plan.h"

#include <algorithm>

namespace SkinUI {
namespace {

// A fixed size below 1 means none: the maximum limits the child instead.
SIZE SizeLimit(const StackChild& child)
{
    return SIZE{child.fixed.cx >= 1 ? child.fixed.cx : child.maximum.cx,
                child.fixed.cy >= 1 ? child.fixed.cy : child.maximum.cy};
}

// Raised to the minimum, then lowered to the maximum: the maximum wins.
int Clamp(int value, int minimum, int maximum) { return std::min(std::max(value, minimum), maximum); }

int AcrossStart(const StackFrame& frame, const RECT& margin, int width)
{
    // The child is aligned in the whole scrollable width, then shifted by the scroll value. With
    // content from 0 to 100, range 40 and value 10, the middle is 50 + 20 - 10 = 60, so a centered
    // child 50 wide starts at 35.
    const LayoutScrollState& bar = frame.acrossBar;
    switch (frame.align) {
    case StackCrossAlign::Center: {
        const int middle = (frame.content.left + frame.content.right) / 2 + (bar.shown ? bar.range / 2 - bar.value : 0);
        return middle - width / 2;
    }
    case StackCrossAlign::End:
        return frame.content.right + (bar.shown ? bar.range - bar.value : 0) - margin.right - width;
    case StackCrossAlign::Start:
    default:
        return frame.content.left - (bar.shown ? bar.value : 0) + margin.left;
    }
}

}  // namespace

StackPlan PlanStack(const StackFrame& frame, const std::vector<StackChild>& children, const StackMeasure& measure)
{
    StackPlan plan;
    // Skipped children keep an empty rectangle, so the bounds can be indexed like the children.
    plan.bounds.assign(children.size(), RECT{0, 0, 0, 0});
    const SIZE available = {RectWidth(frame.content) + (frame.acrossBar.shown ? frame.acrossBar.range : 0),
                            RectHeight(frame.content) + (frame.alongBar.shown ? frame.alongBar.range : 0)};

    // What child i wants when offered its limits within the available width
    // (less its margins) and `height`.
    const auto offer = [&](std::size_t i, int height) {
        const StackChild& child = children[i];
        const SIZE limit = SizeLimit(child);
        return measure(i, SIZE{std::min<LONG>(limit.cx, available.cx - child.margin.left - child.margin.right),
                               std::min<LONG>(limit.cy, height)});
    };

    // Measuring pass: what the children with a height take, and how many share the rest.
    int fixedTotal = 0;
    int adjustable = 0;
    int counted = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const StackChild& child = children[i];
        if (!child.laidOut) {
            continue;
        }
        const RECT& m = child.margin;
        SIZE wanted = offer(i, available.cy);
        // Zero is the sign for a child that shares the leftover height. It is tested before
        // clamping, because a minimum would otherwise turn such a child into one with a height of
        // its own.
        if (wanted.cy == 0) {
            ++adjustable;
        } else {
            wanted.cy = Clamp(wanted.cy, child.minimum.cy, child.maximum.cy);
        }
        fixedTotal += m.top + m.bottom + wanted.cy;
        const int width = Clamp(std::max(static_cast<int>(wanted.cx), 0), child.minimum.cx, child.maximum.cx);
        plan.needed.cx = std::max(plan.needed.cx, static_cast<LONG>(width + m.left + m.right));
        ++counted;
    }
    // Spacing lies between children only: none when nothing is laid out.
    const int spacingTotal = std::max(counted - 1, 0) * frame.childSpacing;
    fixedTotal += spacingTotal;
    // Without margins or spacing, 300 available, 100 claimed and three sharing children give 200 /
    // 3 = 66 each, and the last takes 68 so that no pixel is lost. When the claimed heights exceed
    // the room, the share is 0.
    const int share = adjustable > 0 ? std::max<int>((available.cy - fixedTotal) / adjustable, 0) : 0;

    // Placing pass.
    int y = frame.content.top - (frame.alongBar.shown ? frame.alongBar.value : 0);
    int remaining = available.cy;
    int fixedRemaining = fixedTotal;
    int adjustableSeen = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const StackChild& child = children[i];
        if (!child.laidOut) {
            continue;
        }
        const RECT& m = child.margin;
        const SIZE limit = SizeLimit(child);
        const LONG acrossRoom = available.cx - m.left - m.right;
        remaining -= m.top;
        // Measured again because the room has shrunk. A child has to answer zero in both passes or
        // in neither, since adjustableSeen must reach adjustable at the last sharing child.
        const SIZE wanted = offer(i, remaining);
        int height = 0;
        if (wanted.cy != 0) {
            height = Clamp(wanted.cy, child.minimum.cy, child.maximum.cy);
            fixedRemaining -= height;
        } else {
            ++adjustableSeen;
            height = adjustableSeen == adjustable ? std::max<int>(remaining - m.bottom - fixedRemaining, 0) : share;
            height = Clamp(height, child.minimum.cy, child.maximum.cy);
        }
        // The measured width plays no part here: a child fills the room up to its fixed width, or
        // else its maximum. In a room of 200, a fixed width of 120 gives 120, and no fixed width
        // with a maximum of 9999 gives 200.
        int width = child.maximum.cx == 0 ? acrossRoom : child.maximum.cx;
        width = std::min<int>(std::max(width, 0), std::min(limit.cx, acrossRoom));
        // Applied last, so the minimum wins over the room: a minimum of 250 in a room of 200 gives
        // 250.
        width = std::max<int>(width, child.minimum.cx);

        const int left = AcrossStart(frame, m, width);
        plan.bounds[i] = RECT{left, y + m.top, left + width, y + m.top + height};
        y += height + m.top + m.bottom + frame.childSpacing;
        plan.needed.cy += height + m.top + m.bottom;
        remaining -= height + m.bottom + frame.childSpacing;
    }
    // The loop adds heights and margins only; the gaps are added once here, so the spacing that y
    // gains after the last child is not counted.
    plan.needed.cy += spacingTotal;
    return plan;
}

}  // namespace SkinUI
