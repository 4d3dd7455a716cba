#pragma once

#include "ui/core/layout/linear_layout_ui.h"

namespace SkinUI {

// Stacks its children top to bottom ("VerticalLayout", "VBox"); a separator
// is "sepheight" pixels at its bottom (or, negative, at its top).
class CVerticalLayoutUI : public CLinearLayoutUI {
public:
    CVerticalLayoutUI();

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void SetBounds(RECT bounds, bool invalidate = true) override;

    // A vertical scroll value the next layout pass applies once, after the
    // scroll bars are set up (to bring an item into view).
    void SetPendingScrollY(int y) { pendingScrollY_ = y; }

private:
    int pendingScrollY_ = 0;
};

}  // namespace SkinUI
