#pragma once

#include <windows.h>

#include "ui/core/manager/ui_event.h"
#include "ui/core/render/ui_image_record.h"

namespace SkinUI {

class CControlUI;
class CListHeaderUI;
class CListBodyUI;

// Most columns a list keeps; header items beyond them give no column.
constexpr int kListMaxColumns = 64;

// The appearance every item of one owner shares, and the owner's column
// rectangles (window client coordinates). Owned by the owner; the items read
// it whenever they measure or paint.
struct UIListStyleRecord {
    int columnCount = 0;
    RECT columns[kListMaxColumns] = {};
    int itemHeight = 0;
    int fontId = -1;
    UINT textStyle = DT_VCENTER | DT_SINGLELINE;
    RECT textPadding = {0, 0, 0, 0};
    DWORD textColor = 0xFF000000;
    DWORD backColor = 0;
    UIImageDrawRecord backImage;
    bool alternateBack = false;
    // Rows whose display index modulo 2 equals this lose the background.
    BYTE alternateParity = 1;
    DWORD selectedTextColor = 0xFF000000;
    DWORD selectedBackColor = 0xFFC1E3FF;
    UIImageDrawRecord selectedImage;
    DWORD hotTextColor = 0xFF000000;
    DWORD hotBackColor = 0xFFE9F5FF;
    UIImageDrawRecord hotImage;
    DWORD disabledTextColor = 0xFFCCCCCC;
    DWORD disabledBackColor = 0xFFFFFFFF;
    UIImageDrawRecord disabledImage;
    int horzLineSize = 0;
    DWORD horzLineColor = 0xFF3C3C3C;
    int vertLineSize = 0;
    DWORD vertLineColor = 0xFF3C3C3C;
    bool showHtml = false;
    bool multiExpanding = false;

    // Right of the last column less left of the first; 0 without columns.
    int ColumnsWidth() const
    {
        return columnCount > 0 ? columns[columnCount - 1].right - columns[0].left : 0;
    }
    // The row of display index `displayIndex` has no background of its own.
    bool SkipsBackground(int displayIndex) const
    {
        return alternateBack && displayIndex % 2 == alternateParity;
    }
};

// Anything that owns list items: the list, the combo box and the tree view.
class IListOwnerUI {
public:
    virtual UIListStyleRecord* GetListStyle() = 0;
    virtual int GetSelectedIndex() const = 0;
    virtual bool SelectItemAt(int index, bool takeFocus = false, bool notify = true) = 0;
    // Items hand the input events they do not consume to their owner.
    virtual void HandleItemEvent(UIEventRecord& event) = 0;
    virtual bool SetItemExpanded(int index, bool expand) = 0;
    virtual int GetExpandedIndex() const = 0;

protected:
    ~IListOwnerUI() = default;
};

// The application's source of cell texts for text elements.
class IListTextSourceUI {
public:
    // Copied by the caller at once.
    virtual const wchar_t* GetItemText(CControlUI* item, int itemIndex, int column) = 0;

protected:
    ~IListTextSourceUI() = default;
};

// An owner with a header, a body of items and an optional text source.
class IListUI : public IListOwnerUI {
public:
    virtual CListHeaderUI* GetHeaderControl() const = 0;
    virtual CListBodyUI* GetBodyControl() const = 0;
    virtual IListTextSourceUI* GetTextSource() const = 0;
    // Not owned.
    virtual void SetTextSource(IListTextSourceUI* source) = 0;

protected:
    ~IListUI() = default;
};

// Every item of a list owner.
class IListItemUI {
public:
    virtual int GetItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
    // The running number among the shown items, set while the owner paints.
    virtual int GetDisplayIndex() const = 0;
    virtual void SetDisplayIndex(int index) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    // Takes the control's "IListOwner" part; null leaves the owner as it is.
    virtual void SetOwner(CControlUI* owner) = 0;
    virtual bool IsItemSelected() const = 0;
    virtual bool SetItemSelected(bool select, bool notify = true) = 0;
    virtual bool IsItemExpanded() const = 0;
    virtual bool SetItemExpandedState(bool expand) = 0;
    virtual void PaintItemText(HDC dc, const RECT& rect, DWORD color) = 0;
    virtual void PaintItemStateText(HDC dc, const RECT& rect) = 0;

protected:
    ~IListItemUI() = default;
};

// The "IListItem" part of a control, or null.
IListItemUI* AsListItem(CControlUI* control);

}  // namespace SkinUI
