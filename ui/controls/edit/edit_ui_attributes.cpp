/*
 * Turns the edit's attribute names into calls of its setters, so attributes and code share the
 * same side effects, such as repainting or updating an open native edit, and hands other names to
 * the label.
 */
#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/edit/edit_ui.h"

namespace SkinUI {

void CEditUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    // wcscmp may not be given null, so such calls go straight to the base class.
    if (name == nullptr || value == nullptr) {
        CLabelUI::ApplyAttribute(name, value);
        return;
    }
    // Names must match exactly, including case.
    const auto is = [name](const wchar_t* candidate) { return wcscmp(name, candidate) == 0; };
    if (is(L"readonly")) {
        SetReadOnly(IsTrue(value));
    } else if (is(L"numberonly")) {
        SetNumberOnly(IsTrue(value));
    } else if (is(L"password")) {
        SetPasswordMode(IsTrue(value));
    } else if (is(L"autoselall")) {
        SetAutoSelectAll(IsTrue(value));
    } else if (is(L"maxchar")) {
        SetMaxChar(ToInt(value));
    } else if (is(L"normalimage")) {
        SetIdleImage(value);
    } else if (is(L"hotimage")) {
        SetHoverImage(value);
    } else if (is(L"focusedimage")) {
        SetFocusedImage(value);
    } else if (is(L"disabledimage")) {
        SetDisabledImage(value);
    } else if (is(L"standardimage")) {
        SetStripImage(value);
    } else if (is(L"nativebkcolor")) {
        SetNativeBackColor(ToColor(value));
    } else if (is(L"caretcolor")) {
        SetCaretColor(ToColor(value));
    } else if (is(L"hotbordercolor")) {
        SetHoverBorderColor(ToColor(value));
    } else if (is(L"tiptext")) {
        SetEmptyTipText(value);
    } else if (is(L"tipcolor")) {
        SetTipColor(ToColor(value));
    } else {
        // Reached by names the chain does not know; a name matched above never gets to the label.
        CLabelUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
