#pragma once

#include <windows.h>

#include "ui/core/layout/layout_geometry.h"

namespace SkinUI {

class CContainerUI;
class CScrollBarUI;

// A missing or hidden bar reads as not shown.
LayoutScrollState ScrollStateOf(const CScrollBarUI* bar);

// The start of every layout pass: the container takes its bounds, `content`
// becomes the area for the children (the position less the inset and the
// shown bars). A container without children only has its bars arranged for
// no content, and the answer is false: nothing more to lay out.
bool BeginLayoutPass(CContainerUI& container, const RECT& bounds, bool invalidate, RECT& content);

}  // namespace SkinUI
