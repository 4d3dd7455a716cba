/*
 * Fixes the linear layout's axis to horizontal and adds a type name; the stacking itself is
 * inherited.
 */
#include "ui/core/layout/horizontal_layout_ui.h"

#include <cwchar>

namespace SkinUI {

CHorizontalLayoutUI::CHorizontalLayoutUI() : CLinearLayoutUI(LayoutAxis::Horizontal) {}

const wchar_t* CHorizontalLayoutUI::GetTypeName() const { return L"HorizontalLayout"; }

void* CHorizontalLayoutUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"HorizontalLayout") == 0) {
        return this;
    }
    // Other names, and null, go directly to CContainerUI.
    return CContainerUI::LookupInterface(name);
}

}  // namespace SkinUI
