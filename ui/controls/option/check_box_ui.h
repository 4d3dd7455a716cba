#pragma once

#include "ui/controls/option/option_ui.h"

namespace SkinUI {

// An option under the names of a check box.
class CCheckBoxUI : public COptionUI {
public:
    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;

    bool IsChecked() const { return IsChosen(); }
};

}  // namespace SkinUI
