#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "ui/core/layout/layout_geometry.h"

namespace SkinUI {

// Where the children of a stack sit across it: at the start (left of a
// vertical stack, top of a horizontal one), in the middle, or at the end.
enum class StackCrossAlign { Start, Center, End };

// One child of a stack, in the vertical frame (see TransposeRect).
struct StackChild {
    bool laidOut = true;  // shown and not floating
    RECT margin = {0, 0, 0, 0};
    SIZE fixed = {0, 0};
    SIZE minimum = {0, 0};
    SIZE maximum = {9999, 9999};
};

struct StackFrame {
    RECT content = {0, 0, 0, 0};  // the position less the inset and the shown bars
    int childSpacing = 0;
    StackCrossAlign align = StackCrossAlign::Start;
    LayoutScrollState alongBar;   // the bar that scrolls along the stack
    LayoutScrollState acrossBar;  // the bar that scrolls across it
};

// The child's wanted size for an available size (CControlUI::MeasureSize),
// in the vertical frame.
using StackMeasure = std::function<SIZE(std::size_t index, SIZE available)>;

struct StackPlan {
    std::vector<RECT> bounds;  // one per child; only those laid out are set
    SIZE needed = {0, 0};      // what the children take, for the scroll bars
};

// Stacks the laid-out children top to bottom: children that want a height
// keep it (within their limits), those that want none share what is left,
// the last of them taking the rest.
StackPlan PlanStack(const StackFrame& frame, const std::vector<StackChild>& children, const StackMeasure& measure);

}  // namespace SkinUI
