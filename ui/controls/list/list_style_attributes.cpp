/*
 * Turns one item-style attribute, given as name and value strings, into a change of a
 * UIListStyleRecord and reports how much the owner has to refresh. Names are looked up first in
 * the colour table, then in the image table, and last in a chain of single cases. The function
 * only writes the record; repainting or laying out is left to the caller, who acts on the returned
 * ListStyleChange.
 */
#include "ui/controls/list/list_style_attributes.h"

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/common/image_record_update.h"
#include "ui/controls/common/text_style_attributes.h"

namespace SkinUI {

namespace {

// Pairs a name with a pointer to a record member, so one loop can set whichever colour matches.
struct ColorAttribute {
    const wchar_t* name;
    DWORD UIListStyleRecord::*field;
};

// A further plain colour needs only a row here; the lookup loop stays as it is.
constexpr ColorAttribute kColors[] = {
    {L"itemtextcolor", &UIListStyleRecord::textColor},
    {L"itembkcolor", &UIListStyleRecord::backColor},
    {L"itemselectedtextcolor", &UIListStyleRecord::selectedTextColor},
    {L"itemselectedbkcolor", &UIListStyleRecord::selectedBackColor},
    {L"itemhottextcolor", &UIListStyleRecord::hotTextColor},
    {L"itemhotbkcolor", &UIListStyleRecord::hotBackColor},
    {L"itemdisabledtextcolor", &UIListStyleRecord::disabledTextColor},
    {L"itemdisabledbkcolor", &UIListStyleRecord::disabledBackColor},
    {L"itemvlinecolor", &UIListStyleRecord::vertLineColor},
    {L"itemhlinecolor", &UIListStyleRecord::horzLineColor},
};

struct ImageAttribute {
    const wchar_t* name;
    UIImageDrawRecord UIListStyleRecord::*field;
};

constexpr ImageAttribute kImages[] = {
    {L"itembkimage", &UIListStyleRecord::backImage},
    {L"itemselectedimage", &UIListStyleRecord::selectedImage},
    {L"itemhotimage", &UIListStyleRecord::hotImage},
    {L"itemdisabledimage", &UIListStyleRecord::disabledImage},
};

}  // namespace

ListStyleChange ApplyListStyleAttribute(UIListStyleRecord& style, const wchar_t* name, const wchar_t* value,
                                        bool noScale)
{
    using namespace attribute_values;
    // Done before any parsing, so the converters below are not handed the caller's raw pointer.
    value = OrEmpty(value);
    const NameMatcher is{name};
    for (const ColorAttribute& entry : kColors) {
        if (is(entry.name)) {
            style.*entry.field = ToColor(value);
            return ListStyleChange::Appearance;
        }
    }
    for (const ImageAttribute& entry : kImages) {
        if (is(entry.name)) {
            // The helper's result decides the answer: true asks for a repaint, false counts as
            // merely stored.
            return ReplaceImageRecord(style.*entry.field, value, noScale) ? ListStyleChange::Appearance
                                                                          : ListStyleChange::Stored;
        }
    }
    if (is(L"itemalign")) {
        text_style_attributes::ApplyHorizontalAlign(style.textStyle, value);
    } else if (is(L"itemaltbk")) {
        style.alternateBack = IsTrue(value);
        return ListStyleChange::Appearance;
    } else if (is(L"itemvlinesize")) {
        style.vertLineSize = ToInt(value);
    } else if (is(L"itemhlinesize")) {
        style.horzLineSize = ToInt(value);
    } else if (is(L"itemshowhtml")) {
        const bool show = IsTrue(value);
        // Switching markup changes how the text is measured, hence a new layout, but setting the
        // same value again must not cost one.
        if (show == style.showHtml) {
            return ListStyleChange::Stored;
        }
        style.showHtml = show;
        return ListStyleChange::Layout;
    } else {
        // Tells the owner the name is still unhandled, so it can try its own attributes.
        return ListStyleChange::NotStyle;
    }
    return ListStyleChange::Stored;
}

}  // namespace SkinUI
