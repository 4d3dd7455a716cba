#pragma once

#include "ui/core/layout/vertical_layout_ui.h"

namespace SkinUI {

class CListUI;

// The scrolling part of a list that holds its items. Rows are as wide as the
// columns together (the body when there are none), separated by the child
// spacing plus the style's horizontal line, and scroll under a header that
// follows the horizontal offset. Without a list it is a plain vertical
// layout for layout and painting.
class CListBodyUI : public CVerticalLayoutUI {
public:
    explicit CListBodyUI(CListUI* owner) : owner_(owner) {}

    void SetBounds(RECT bounds, bool invalidate = true) override;
    void HandleEvent(UIEventRecord& event) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;
    void SetScrollOffset(SIZE offset) override;

    CListUI* GetOwnerList() const { return owner_; }

private:
    // The numbering and separating lines the body adds while it paints.
    void PaintRowDecorations(HDC dc, const RECT& dirty);

    CListUI* owner_;  // not owned
};

}  // namespace SkinUI
