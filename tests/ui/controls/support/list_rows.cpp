/*
 * Fills lists for the tests: from markup through the builder, with rows or captions appended in
 * code, or with cell texts from a callback. The returned pointers let a test reach each new
 * control directly.
 */
#include "support/list_rows.h"

#include "ui/controls/list/list_header_item_ui.h"
#include "ui/controls/standard_controls.h"
#include "ui/core/builder/layout_builder.h"
#include "ui/core/types/ui_string_or_id.h"
#include "ui/controls/list/list_label_element_ui.h"
#include "ui/controls/list/list_ui.h"

namespace controls_testing {

SkinUI::CControlUI* BuildLayout(SkinUI::CUIManager& manager, const wchar_t* markup)
{
    // The builder meets the list tags only after this; repeated calls are harmless.
    SkinUI::RegisterStandardControls();
    SkinUI::CLayoutBuilder builder;
    return builder.Create(SkinUI::CUIStringOrId(markup), nullptr, nullptr, &manager, nullptr);
}

std::vector<SkinUI::CListLabelElementUI*> AddLabelRows(SkinUI::CListUI& list, int count)
{
    std::vector<SkinUI::CListLabelElementUI*> rows;
    // Numbering continues from the current child count: at 2 children, the next rows are row2 and
    // row3.
    const int first = list.GetChildCount();
    for (int i = 0; i < count; ++i) {
        auto* row = new SkinUI::CListLabelElementUI;
        row->SetControlName((L"row" + std::to_wstring(first + i)).c_str());
        row->SetDisplayText((L"Row " + std::to_wstring(first + i)).c_str());
        list.AppendChild(row);
        rows.push_back(row);
    }
    return rows;
}

// Names restart at col0 on each call, so a second call on the same list repeats them.
std::vector<SkinUI::CListHeaderItemUI*> AddCaptions(SkinUI::CListUI& list, const std::vector<int>& widths)
{
    std::vector<SkinUI::CListHeaderItemUI*> captions;
    for (size_t i = 0; i < widths.size(); ++i) {
        auto* caption = new SkinUI::CListHeaderItemUI;
        caption->SetControlName((L"col" + std::to_wstring(i)).c_str());
        caption->SetFixedCx(widths[i]);
        list.AppendChild(caption);
        captions.push_back(caption);
    }
    return captions;
}

const wchar_t* CellTexts::GetItemText(SkinUI::CControlUI*, int itemIndex, int column)
{
    ++calls;
    // The member keeps the text alive after the return; the next call overwrites it, so a caller
    // must not hold the pointer across calls.
    last_ = L"r" + std::to_wstring(itemIndex) + L"c" + std::to_wstring(column);
    return last_.c_str();
}

}  // namespace controls_testing
