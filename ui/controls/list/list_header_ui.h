#pragma once

#include "ui/core/layout/horizontal_layout_ui.h"

namespace SkinUI {

// The row of column captions on top of a list ("ListHeader"). The list reads
// the captions' positions as its column rectangles.
class CListHeaderUI : public CHorizontalLayoutUI {
public:
    CListHeaderUI() = default;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    // Height: the fixed height, else the tallest caption (at least the
    // default font's text height + 8); width: every caption's, shown or not.
    SIZE MeasureSize(SIZE available) override;
};

}  // namespace SkinUI
