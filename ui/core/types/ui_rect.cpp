/*
 * Adds constructors and small edge arithmetic to the Windows RECT and SIZE structures.
 */
#include "ui/core/types/ui_rect.h"

namespace SkinUI {

CUIRect::CUIRect() : CUIRect(0, 0, 0, 0) {}

CUIRect::CUIRect(int leftEdge, int topEdge, int rightEdge, int bottomEdge) : RECT{leftEdge, topEdge, rightEdge, bottomEdge} {}

CUIRect::CUIRect(const RECT& rect) : RECT(rect) {}

int CUIRect::Width() const {
    return right - left;
}

int CUIRect::Height() const {
    return bottom - top;
}

void CUIRect::MoveBy(int dx, int dy) {
    OffsetRect(this, dx, dy);
}

void CUIRect::MoveToOrigin() {
    MoveBy(-left, -top);
}

// An empty rectangle is not skipped: joining 10,10,20,20 to 0,0,0,0 gives 0,0,20,20, so start from
// a real rectangle to get a tight union.
void CUIRect::Join(const RECT& other) {
    if (other.left < left) left = other.left;
    if (other.top < top) top = other.top;
    if (other.right > right) right = other.right;
    if (other.bottom > bottom) bottom = other.bottom;
}

CUISize::CUISize(int width, int height) : SIZE{width, height} {}

}  // namespace SkinUI
