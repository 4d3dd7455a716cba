/*
 * Fixes the stacking axis to vertical and applies a requested scroll position once the base class
 * has placed the children and arranged the bars.
 */
#include "ui/core/layout/vertical_layout_ui.h"

#include <cwchar>

namespace SkinUI {

CVerticalLayoutUI::CVerticalLayoutUI() : CLinearLayoutUI(LayoutAxis::Vertical) {}

const wchar_t* CVerticalLayoutUI::GetTypeName() const { return L"VerticalLayout"; }

void* CVerticalLayoutUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"VerticalLayout") == 0) {
        return this;
    }
    return CContainerUI::LookupInterface(name);
}

void CVerticalLayoutUI::SetBounds(RECT bounds, bool invalidate)
{
    CLinearLayoutUI::SetBounds(bounds, invalidate);
    // Zero means nothing is pending. Without children the value is kept for a later pass.
    if (CContainerUI::GetChildCount() > 0 && pendingScrollY_ > 0) {
        const int y = pendingScrollY_;
        // Cleared before the call, so a layout pass started from within SetScrollOffset would not
        // apply it again.
        pendingScrollY_ = 0;
        SetScrollOffset(SIZE{0, y});
    }
}

}  // namespace SkinUI
