/*
 * Applies textual attributes to the list. Each pair is offered first to the shared list style
 * helper, whose answer decides between doing nothing more, repainting and laying out again. A name
 * the helper does not claim is matched against the list's own names, and what is left goes to the
 * vertical layout base. The header attributes act on the current header, so they have no effect
 * before one has been added.
 */
#include "ui/controls/common/attribute_values.h"
#include "ui/controls/common/text_style_attributes.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/controls/list/list_style_attributes.h"
#include "ui/controls/list/list_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

void CListUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    using namespace text_style_attributes;
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    switch (ApplyListStyleAttribute(style_, name, value, noScale_)) {
    case ListStyleChange::Stored:
        return;
    case ListStyleChange::Appearance:
        RequestRepaint();
        return;
    case ListStyleChange::Layout:
        MarkForRelayout();
        return;
    case ListStyleChange::NotStyle:
        break;
    }
    const NameMatcher is{name};
    if (is(L"header")) {
        if (header_ != nullptr) {
            // Only the exact text "hidden" hides the header; other values show it, and the
            // comparison is case-sensitive.
            header_->SetShown(wcscmp(value, L"hidden") != 0);
        }
    } else if (is(L"headerbkimage")) {
        if (header_ != nullptr) {
            header_->SetBackImage(value);
        }
    } else if (is(L"scrollselect")) {
        scrollSelect_ = IsTrue(value);
    } else if (is(L"multiexpanding")) {
        style_.multiExpanding = IsTrue(value);
    } else if (is(L"itemheight")) {
        style_.itemHeight = ToInt(value);
    } else if (is(L"itemfont")) {
        const bool scaled = CUIManager::IsScalingEnabled() && !noScale_;
        // The font offset is added only while scaling is enabled and noScale_ is off; otherwise
        // the number is stored as given.
        style_.fontId = ToInt(value) + (scaled ? CUIManager::ScaledFontOffset() : 0);
    } else if (is(L"itemvalign")) {
        ApplyVerticalAlign(style_.textStyle, value);
    } else if (is(L"itemendellipsis")) {
        ApplyEndEllipsis(style_.textStyle, value);
    } else if (is(L"itemmultiline")) {
        ApplyMultiLine(style_.textStyle, value);
    } else if (is(L"itemtextpadding")) {
        int n[4];
        ToIntList(value, n, 4);
        style_.textPadding = RECT{n[0], n[1], n[2], n[3]};
        MarkForRelayout();
    } else {
        CVerticalLayoutUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
