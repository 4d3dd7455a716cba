#pragma once

#include "ui/core/layout/linear_layout_ui.h"

namespace SkinUI {

// Stacks its children left to right ("HorizontalLayout", "HBox"); a
// separator is "sepwidth" pixels at its right (or, negative, at its left).
class CHorizontalLayoutUI : public CLinearLayoutUI {
public:
    CHorizontalLayoutUI();

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
};

}  // namespace SkinUI
