/*
 * Maps the option's own attributes to its setters and hands other names to the button. Values go
 * through the same setters that code uses, so group membership, notifications and repaints work
 * alike for both. Attributes take effect one at a time, in the order of the calls.
 */
#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/option/option_ui.h"

namespace SkinUI {

void COptionUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    const NameMatcher is{name};

    if (is(L"group")) {
        SetGroupName(value);
    } else if (is(L"selected")) {
        // Clearing the other members needs the group name, so "group" has to be applied before
        // "selected".
        SetChosen(IsTrue(value), true);
    } else if (is(L"selectedimage")) {
        SetSelectedImage(value);
    } else if (is(L"selectedhotimage")) {
        SetSelectedHoverImage(value);
    } else if (is(L"selecteddisabledimage")) {
        SetSelectedDisabledImage(value);
    } else if (is(L"foreimage")) {
        SetForeImage(value);
    } else if (is(L"selectedbkcolor")) {
        SetSelectedBackColor(ToColor(value));
    } else if (is(L"selectedtextcolor")) {
        SetSelectedTextColor(ToColor(value));
    } else {
        CButtonUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
