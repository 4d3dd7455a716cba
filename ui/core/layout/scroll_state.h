#pragma once

#include "ui/core/layout/layout_geometry.h"

namespace SkinUI {

class CScrollBarUI;

// A missing or hidden bar reads as not shown.
LayoutScrollState ScrollStateOf(const CScrollBarUI* bar);

}  // namespace SkinUI
