/*
 * Answers to "CheckBox" as type and interface name and leaves other interface names to the option
 * base.
 */
#include "ui/controls/option/check_box_ui.h"

namespace SkinUI {

const wchar_t* CCheckBoxUI::GetTypeName() const { return L"CheckBox"; }

void* CCheckBoxUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"CheckBox") == 0) {
        return this;
    }
    return COptionUI::LookupInterface(name);
}

}  // namespace SkinUI
