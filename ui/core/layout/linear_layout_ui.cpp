/*
 * Lays out children along one axis, using the same arithmetic for vertical and horizontal stacks.
 * SetBounds collects the children's limits into StackChild records, swaps x and y for a horizontal
 * stack, and lets PlanStack compute the rectangles. The results are swapped back before the
 * children are placed and the scroll bars arranged. ApplyAttribute adds the separator attributes
 * and leaves the others to the container.
 */
#include "ui/core/layout/linear_layout_ui.h"

#include <cwchar>
#include <vector>

#include "ui/core/layout/layout_pass.h"
#include "ui/core/layout/stack_plan.h"

namespace SkinUI {
namespace {

StackCrossAlign CrossAlignOf(LayoutAxis axis, int horzAlign, int vertAlign)
{
    // The alignment codes are compared whole, not tested as bits, so a value other than the two
    // listed for the axis means Start.
    if (axis == LayoutAxis::Vertical) {
        return horzAlign == 1 ? StackCrossAlign::Center : horzAlign == 2 ? StackCrossAlign::End : StackCrossAlign::Start;
    }
    return vertAlign == 4 ? StackCrossAlign::Center : vertAlign == 8 ? StackCrossAlign::End : StackCrossAlign::Start;
}

}  // namespace

CLinearLayoutUI::CLinearLayoutUI(LayoutAxis axis) : axis_(axis) {}

void CLinearLayoutUI::SetBounds(RECT bounds, bool invalidate)
{
    RECT content;
    if (!BeginLayoutPass(*this, bounds, invalidate, content)) {
        return;
    }
    const int count = children_.GetSize();

    // The arithmetic runs in the frame of a vertical stack.
    const bool vertical = axis_ == LayoutAxis::Vertical;
    // The swap is its own inverse, so the same lambdas serve in both directions. In a horizontal
    // stack a planned rectangle of left 0, top 10, right 30, bottom 60 becomes left 10, top 0,
    // right 60, bottom 30.
    const auto frameRect = [vertical](const RECT& rect) { return vertical ? rect : TransposeRect(rect); };
    const auto frameSize = [vertical](const SIZE& size) { return vertical ? size : TransposeSize(size); };

    StackFrame frame;
    frame.content = frameRect(content);
    frame.childSpacing = childSpacing_;
    frame.align = CrossAlignOf(axis_, childHorzAlign_, childVertAlign_);
    // Read before ArrangeScrollBars runs at the end, so the children are placed with the scroll
    // values the bars hold now.
    const LayoutScrollState vertBar = ScrollStateOf(verticalScrollBar_);
    const LayoutScrollState horzBar = ScrollStateOf(horizontalScrollBar_);
    frame.alongBar = vertical ? vertBar : horzBar;
    frame.acrossBar = vertical ? horzBar : vertBar;

    // Both vectors keep an entry for hidden and floating children too, so one index fits
    // children_, controls and plan.bounds.
    std::vector<CControlUI*> controls(count);
    std::vector<StackChild> children(count);
    for (int i = 0; i < count; ++i) {
        CControlUI* control = static_cast<CControlUI*>(children_[i]);
        controls[i] = control;
        StackChild& child = children[i];
        child.laidOut = control->IsShown() && !control->IsFloating();
        child.margin = frameRect(control->GetPaddingRect());
        child.fixed = frameSize(SIZE{control->GetFixedCx(), control->GetFixedCy()});
        child.minimum = frameSize(SIZE{control->GetMinCx(), control->GetMinCy()});
        child.maximum = frameSize(SIZE{control->GetMaxCx(), control->GetMaxCy()});
    }
    // The plan offers sizes in the vertical frame while the control measures in real x and y,
    // hence one swap on the way in and one on the way out.
    const StackPlan plan = PlanStack(frame, children, [&](std::size_t index, SIZE available) {
        return frameSize(controls[index]->MeasureSize(frameSize(available)));
    });

    for (int i = 0; i < count; ++i) {
        if (!controls[i]->IsShown()) {
            continue;
        }
        if (controls[i]->IsFloating()) {
            PlaceFloatingChild(i);
        } else {
            controls[i]->SetBounds(frameRect(plan.bounds[i]), false);
        }
    }
    const SIZE needed = frameSize(plan.needed);
    ArrangeScrollBars(content, needed.cx, needed.cy);
}

void CLinearLayoutUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name != nullptr && value != nullptr) {
        // A layout knows only the separator name of its own axis; the other one goes to the
        // container like any unknown attribute.
        const wchar_t* sizeName = axis_ == LayoutAxis::Vertical ? L"sepheight" : L"sepwidth";
        if (wcscmp(name, sizeName) == 0) {
            SetSeparatorSize(static_cast<int>(wcstol(value, nullptr, 10)));
            return;
        }
        if (wcscmp(name, L"sepimm") == 0) {
            SetSeparatorImmediate(wcscmp(value, L"true") == 0);
            return;
        }
    }
    CContainerUI::ApplyAttribute(name, value);
}

}  // namespace SkinUI
