#pragma once

#include "ui/core/layout/vertical_layout_ui.h"

namespace SkinUI {

class CComboUI;

// The scrolling body of a combo box's pop-up: it shows the combo's items
// (which it neither owns nor frees) numbered and lined by the combo's style.
class CComboBodyUI : public CVerticalLayoutUI {
public:
    explicit CComboBodyUI(CComboUI* owner) : owner_(owner) {}

    const wchar_t* GetTypeName() const override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;

private:
    CComboUI* owner_;  // not owned
};

}  // namespace SkinUI
