#pragma once

#include <windows.h>

namespace SkinUI {

// The direction a layout stacks its children in, or a separator resizes it.
enum class LayoutAxis { Vertical, Horizontal };

// A scroll bar as the layout arithmetic sees it: a hidden bar counts as
// value 0 and range 0.
struct LayoutScrollState {
    bool shown = false;
    int value = 0;
    int range = 0;
};

inline int RectWidth(const RECT& rect) { return rect.right - rect.left; }
inline int RectHeight(const RECT& rect) { return rect.bottom - rect.top; }

// The stacking arithmetic works in the frame of a vertical stack (y along the
// stack, x across it); a horizontal stack swaps x and y on the way in and out.
inline RECT TransposeRect(const RECT& rect) { return RECT{rect.top, rect.left, rect.bottom, rect.right}; }
inline SIZE TransposeSize(const SIZE& size) { return SIZE{size.cy, size.cx}; }

}  // namespace SkinUI
