/*
 * Maps the attribute names of a button to its setters, converting each value from text on the way.
 * Names that match no branch go on to the label, so a name listed here hides the label's attribute
 * of the same name.
 */
#include <cwchar>

#include "ui/controls/button/button_ui.h"
#include "ui/controls/common/attribute_values.h"

namespace SkinUI {

void CButtonUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    // From here on value can be handed to the converters and setters without a null check.
    value = OrEmpty(value);
    const NameMatcher is{name};

    if (is(L"normalimage")) {
        SetIdleImage(value);
    } else if (is(L"hotimage")) {
        SetHoverImage(value);
    } else if (is(L"pushedimage")) {
        SetPressedImage(value);
    } else if (is(L"focusedimage")) {
        SetFocusedImage(value);
    } else if (is(L"focusringimage")) {
        SetFocusRingImage(value);
    } else if (is(L"disabledimage")) {
        SetDisabledImage(value);
    } else if (is(L"foreimage")) {
        SetForeImage(value);
    } else if (is(L"hotforeimage")) {
        SetHoverForeImage(value);
    } else if (is(L"standardimage")) {
        SetStripImage(value);
    } else if (is(L"redFilePath")) {
        SetBadgeImage(value);
    } else if (is(L"fadedelta")) {
        // The cast keeps the low eight bits, so 256 becomes 0 and turns the cross-fade off.
        SetFadeDelta(static_cast<BYTE>(ToInt(value)));
    } else if (is(L"hotbkcolor")) {
        SetHoverBackColor(ToColor(value));
    } else if (is(L"pushbkcolor")) {
        SetPressedBackColor(ToColor(value));
    } else if (is(L"disabledbkcolor")) {
        SetDisabledBackColor(ToColor(value));
    } else if (is(L"hottextcolor")) {
        SetHoverTextColor(ToColor(value));
    } else if (is(L"pushedtextcolor")) {
        SetPressedTextColor(ToColor(value));
    } else if (is(L"focusedtextcolor")) {
        SetFocusedTextColor(ToColor(value));
    } else if (is(L"showcursor")) {
        SetHandCursor(IsTrue(value));
    } else if (is(L"showred")) {
        SetBadgeShown(IsTrue(value));
    } else if (is(L"drawmulline")) {
        // Written straight to the field, with no repaint; it matters only to text drawn as markup
        // that contains a line tag.
        splitLines_ = IsTrue(value);
    } else if (is(L"hotbordercolor")) {
        SetHoverBorderColor(ToColor(value));
    } else {
        CLabelUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
