#pragma once

#include <string>
#include <vector>

#include "ui/controls/list/list_interfaces.h"

namespace SkinUI {
class CListUI;
class CListHeaderItemUI;
class CListLabelElementUI;
}  // namespace SkinUI

namespace controls_testing {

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
