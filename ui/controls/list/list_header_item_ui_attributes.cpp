/*
 * Maps attribute names to the caption's properties. Each value is converted to the type its
 * property needs and mostly goes through the public setter, some of which request a repaint; names
 * not known here go on to the base control.
 */
#include "ui/controls/common/attribute_values.h"
#include "ui/controls/common/text_style_attributes.h"
#include "ui/controls/list/list_header_item_ui.h"

namespace SkinUI {

void CListHeaderItemUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    using namespace text_style_attributes;
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    const NameMatcher is{name};
    if (is(L"dragable")) {
        SetDragable(IsTrue(value));
    } else if (is(L"align")) {
        // The alignment, ellipsis and multi-line branches change the DT_ flags in textStyle_
        // without a setter; PaintTextContent reads them at the next paint.
        ApplyHorizontalAlign(textStyle_, value);
    } else if (is(L"valign")) {
        ApplyVerticalAlign(textStyle_, value);
    } else if (is(L"endellipsis")) {
        ApplyEndEllipsis(textStyle_, value);
    } else if (is(L"multiline")) {
        ApplyMultiLine(textStyle_, value);
    } else if (is(L"font")) {
        SetFontId(ToInt(value));
    } else if (is(L"textcolor")) {
        SetTextColor(ToColor(value));
    } else if (is(L"textpadding")) {
        int n[4];
        ToIntList(value, n, 4);
        // The numbers are taken in RECT order: 5, 1, 3 and 2 mean left 5, top 1, right 3 and
        // bottom 2.
        SetTextPadding(RECT{n[0], n[1], n[2], n[3]});
    } else if (is(L"showhtml")) {
        SetShowHtml(IsTrue(value));
    } else if (is(L"normalimage")) {
        SetNormalImage(value);
    } else if (is(L"hotimage")) {
        SetHotImage(value);
    } else if (is(L"pushedimage")) {
        SetPushedImage(value);
    } else if (is(L"focusedimage")) {
        SetFocusedImage(value);
    } else if (is(L"sepwidth")) {
        SetSeparatorWidth(ToInt(value));
    } else if (is(L"sepcolor")) {
        SetSeparatorColor(ToColor(value));
    } else if (is(L"sepimage")) {
        SetSeparatorImage(value);
    } else {
        CControlUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
