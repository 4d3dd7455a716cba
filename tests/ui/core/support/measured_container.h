#pragma once

#include <windows.h>

#include "ui/core/container/container_ui.h"

namespace testing_support {

// Stands in for a layout: after the plain arrangement it asks for scroll bars
// as a layout that measured `required` would, and counts its layouts.
class MeasuredContainer : public SkinUI::CContainerUI {
public:
    void SetBounds(RECT bounds, bool invalidate = true) override
    {
        ++layouts;
        CContainerUI::SetBounds(bounds, invalidate);
        ArrangeScrollBars(GetContentRect(), required.cx, required.cy);
    }

    SIZE required = {0, 0};
    int layouts = 0;
};

}  // namespace testing_support
