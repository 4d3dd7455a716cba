/*
 * Routes attribute names and values to a combo setter, to the list style record style_, or to the
 * container base. ApplyAttribute tries the combo's own names first, then ApplyStyleAttribute, and
 * passes to CContainerUI only what neither took, so a name matched early never reaches the base.
 * Values go through the attribute_values helpers, which read a missing or non-numeric number as 0.
 */
#include "ui/controls/combo/combo_ui.h"
#include "ui/controls/common/attribute_values.h"
#include "ui/controls/list/list_style_attributes.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

void CComboUI::ApplyStyleAttribute(const wchar_t* name, const wchar_t* value, bool& handled)
{
    using namespace attribute_values;
    // Assumed taken; the branches that decline set it back to false, which makes ApplyAttribute
    // hand the name to CContainerUI.
    handled = true;
    const NameMatcher is{name};
    const bool scaling = CUIManager::IsScalingEnabled();
    if (is(L"itemheight")) {
        const int height = ToInt(value);
        // The cast truncates: a height of 25 at a factor of 1.25 gives 31.
        style_.itemHeight = scaling ? static_cast<int>(height * CUIManager::ScaleFactor()) : height;
    } else if (is(L"itemfont")) {
        style_.fontId = ToInt(value) + (scaling ? CUIManager::ScaledFontOffset() : 0);
        RequestRepaint();
    } else if (is(L"itemtextpadding")) {
        int n[4];
        ToIntList(value, n, 4);
        // At a factor of 1.5, "4,2,4,2" becomes left 6, top 3, right 4, bottom 2.
        if (scaling) {
            // Only the leading edges follow the display scale.
            n[0] = static_cast<int>(n[0] * CUIManager::ScaleFactor());
            n[1] = static_cast<int>(n[1] * CUIManager::ScaleFactor());
        }
        style_.textPadding = RECT{n[0], n[1], n[2], n[3]};
        RequestRepaint();
    } else if (is(L"itemvalign") || is(L"itemendellipsis") || is(L"itemmultiline") || is(L"multiexpanding")) {
        // The list's readings of these do not apply to the combo's items.
        handled = false;
    } else {
        const ListStyleChange change = ApplyListStyleAttribute(style_, name, value, noScale_);
        handled = change != ListStyleChange::NotStyle;
        // The text colour repaints on every call, itemshowhtml only when the helper reports a
        // layout change; other names stored by the helper request no repaint here.
        const bool repaints = is(L"itemtextcolor") || (is(L"itemshowhtml") && change == ListStyleChange::Layout);
        if (repaints) {
            RequestRepaint();
        }
    }
}

void CComboUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    // Must come before the matcher is used, because its wcscmp needs a non-null name.
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    const NameMatcher is{name};
    if (is(L"textpadding")) {
        int n[4];
        ToIntList(value, n, 4);
        SetTextMargins(RECT{n[0], n[1], n[2], n[3]});
    } else if (is(L"showtext")) {
        SetShowText(IsTrue(value));
    } else if (is(L"showtextcolor")) {
        SetShowTextColor(ToColor(value));
    } else if (is(L"font")) {
        SetFontIndex(ToInt(value));
    } else if (is(L"textcolor")) {
        // Zero means no override: PaintTextContent then lets the selected item paint its own state
        // text.
        SetItemTextColorOverride(ToColor(value));
    } else if (is(L"hotbkcolor")) {
        SetHoverBackColor(ToColor(value));
    } else if (is(L"pushedbkcolor")) {
        SetPressedBackColor(ToColor(value));
    } else if (is(L"normalimage")) {
        SetIdleImage(value);
    } else if (is(L"hotimage")) {
        SetHoverImage(value);
    } else if (is(L"pushedimage")) {
        SetPressedImage(value);
    } else if (is(L"focusedimage")) {
        SetFocusedImage(value);
    } else if (is(L"disabledimage")) {
        SetDisabledImage(value);
    } else if (is(L"dropbox")) {
        SetDropBoxAttributes(value);
    } else if (is(L"dropboxsize")) {
        // "0,300" leaves the width at 0, for which CComboWnd::OpenFor takes the combo's own width.
        int n[2];
        ToIntList(value, n, 2);
        SetDropBoxSize(n[0], n[1]);
    } else {
        bool handled = false;
        ApplyStyleAttribute(name, value, handled);
        if (!handled) {
            CContainerUI::ApplyAttribute(name, value);
        }
    }
}

}  // namespace SkinUI
