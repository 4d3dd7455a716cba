#pragma once

#include "ui/core/container/container_ui.h"

namespace SkinUI {

// Places its children in a grid of equal cells, row by row ("TileLayout"):
// "itemsize" is the cell, "columns" their number (0: as many as fit),
// "childpadding" the space between columns and "childvpadding" between rows.
class CTileLayoutUI : public CContainerUI {
public:
    CTileLayoutUI();

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;

    SIZE GetItemSize() const { return itemSize_; }
    void SetItemSize(int cx, int cy);
    int GetColumns() const { return columns_; }
    void SetColumns(int columns);
    // The columns the last layout pass used.
    int GetColumnsInUse() const { return columnsInUse_; }
    int GetChildVPadding() const { return rowSpacing_; }
    void SetChildVPadding(int spacing);

private:
    SIZE itemSize_ = {80, 80};
    int columnsInUse_ = 1;
    int columns_ = 0;
    int rowSpacing_ = 0;
};

}  // namespace SkinUI
