#pragma once

#include <windows.h>

#include "ui/core/container/container_ui.h"
#include "ui/core/layout/layout_geometry.h"

namespace SkinUI {

// What the vertical and horizontal layouts share: stacking the children
// along one axis, and the separator on one edge that resizes the layout
// itself when dragged ("sepheight"/"sepwidth", "sepimm"). Without
// "sepimm" the drag is previewed as a translucent line and applied when the
// button is released.
class CLinearLayoutUI : public CContainerUI {
public:
    // A layout destroyed in the middle of a preview drag leaves the manager's
    // post-paint list, which would otherwise paint through a freed control.
    ~CLinearLayoutUI() override;

    UINT GetBehaviorFlags() const override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    void PostPaintPass(HDC dc) override;

    int GetSeparatorSize() const { return separatorSize_; }
    // Takes effect at the next drag; no new layout.
    void SetSeparatorSize(int size);
    bool IsSeparatorImmediate() const { return immediate_; }
    void SetSeparatorImmediate(bool immediate);
    bool IsDraggingSeparator() const { return (separatorState_ & kDragging) != 0; }
    // The separator band of the position, or of the position the drag would
    // leave when asked and dragging.
    RECT GetSeparatorRect(bool useDragPosition) const;

protected:
    explicit CLinearLayoutUI(LayoutAxis axis);

private:
    static constexpr UINT kDragging = 0x40;

    // True when the event belonged to the separator.
    bool HandleSeparatorEvent(const UIEventRecord& event);
    void DragTo(POINT point);
    void EndDrag();

    const LayoutAxis axis_;
    int separatorSize_ = 0;
    UINT separatorState_ = 0;
    POINT lastMousePoint_ = {0, 0};
    RECT dragBounds_ = {0, 0, 0, 0};
    bool immediate_ = false;
};

}  // namespace SkinUI
