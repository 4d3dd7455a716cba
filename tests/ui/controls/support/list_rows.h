#pragma once

#include <string>
#include <vector>

#include "ui/controls/list/list_interfaces.h"

namespace SkinUI {
class CListUI;
class CListHeaderItemUI;
class CListLabelElementUI;
}  // namespace SkinUI

namespace SkinUI {
class CControlUI;
class CUIManager;
}  // namespace SkinUI

namespace controls_testing {

// The first control of a layout given as markup ("<Window>...</Window>"),
// built by the layout builder with the list controls registered; null when
// the builder refuses it.
SkinUI::CControlUI* BuildLayout(SkinUI::CUIManager& manager, const wchar_t* markup);

// Appends `count` label rows named "row<i>" with texts "Row <i>".
std::vector<SkinUI::CListLabelElementUI*> AddLabelRows(SkinUI::CListUI& list, int count);

// Appends captions of the given fixed widths, named "col<i>".
std::vector<SkinUI::CListHeaderItemUI*> AddCaptions(SkinUI::CListUI& list, const std::vector<int>& widths);

// A text source that answers "r<item>c<column>" and counts its calls.
class CellTexts : public SkinUI::IListTextSourceUI {
public:
    const wchar_t* GetItemText(SkinUI::CControlUI* item, int itemIndex, int column) override;
    int calls = 0;

private:
    std::wstring last_;
};

}  // namespace controls_testing
