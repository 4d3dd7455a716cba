#pragma once

#include <windows.h>

#include "ui/controls/list/list_interfaces.h"
#include "ui/core/container/container_ui.h"

namespace SkinUI {

class CComboWnd;

// The drop-down selector ("Combo", "ComboBox"). Closed, it paints state
// images like a button and the selected item's text; its children are list
// items it owns but never lays out or paints in place. Activating it opens a
// pop-up window that shows the same items; choosing one selects it, raises
// "itemselect" and closes the pop-up.
class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    CComboUI();
    ~CComboUI() override;

    // ---- CControlUI / CContainerUI ----
    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    bool PerformAction() override;
    CUIString GetDisplayText() const override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void OffsetBounds(int dx, int dy, bool invalidate = true) override;
    void SetUsable(bool enable = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE MeasureSize(SIZE available) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;
    void PaintStateImage(HDC dc) override;
    void PaintTextContent(HDC dc) override;

    // ---- IContainerUI: the items keep their owner and index ----
    bool MoveChildTo(CControlUI* child, int newIndex) override;
    bool MoveChildRangeTo(CControlUI* firstChild, int count, int newIndex) override;
    bool AppendChild(CControlUI* control) override;
    bool InsertChildAt(CControlUI* control, int index) override;
    bool RemoveChild(CControlUI* control, bool keep = false) override;
    bool RemoveChildAt(int index, bool keep = false) override;
    void RemoveAllChildren() override;

    // ---- IListOwnerUI ----
    UIListStyleRecord* GetListStyle() override { return &style_; }
    int GetSelectedIndex() const override { return selectedIndex_; }
    bool SelectItemAt(int index, bool takeFocus = false, bool notify = true) override;
    void HandleItemEvent(UIEventRecord& event) override { HandleEvent(event); }
    bool SetItemExpanded(int, bool) override { return false; }
    int GetExpandedIndex() const override { return -1; }

    // ---- Settings ----
    CUIString GetDropBoxAttributes() const { return dropBoxAttributes_; }
    void SetDropBoxAttributes(const wchar_t* attributes) { dropBoxAttributes_ = attributes; }
    SIZE GetDropBoxSize() const { return dropBoxSize_; }
    // Display-scaled while scaling is on.
    void SetDropBoxSize(int cx, int cy);
    void SetCloseOnSelect(bool close) { closeOnSelect_ = close; }
    void SetShowText(bool show);
    void SetShowTextColor(DWORD color);
    void SetTextMargins(RECT margins);
    RECT GetTextMargins() const { return textMargins_; }
    void SetFontIndex(int index);
    int GetFontIndex() const { return fontIndex_; }
    void SetHoverBackColor(DWORD color);
    void SetPressedBackColor(DWORD color);
    void SetItemTextColorOverride(DWORD color) { itemTextColor_ = color; }
    // Drawn in place of the selected item while not empty.
    void SetPromptText(const wchar_t* text);
    void SetIdleImage(const wchar_t* image);
    void SetHoverImage(const wchar_t* image);
    void SetPressedImage(const wchar_t* image);
    void SetFocusedImage(const wchar_t* image);
    void SetDisabledImage(const wchar_t* image);

    UINT GetComboState() const { return state_; }
    // The open pop-up, or null.
    CComboWnd* GetDropDown() const { return dropDown_; }

private:
    friend class CComboWnd;

    // Keyboard selection never closes an open pop-up.
    void SelectFromKey(int index);
    void SetImage(UIImageDrawRecord& record, const wchar_t* image);
    void ApplyStyleAttribute(const wchar_t* name, const wchar_t* value, bool& handled);

    CComboWnd* dropDown_ = nullptr;  // owns itself; clears this when destroyed
    int selectedIndex_ = -1;
    bool showText_ = true;
    bool closeOnSelect_ = true;
    CUIString promptText_;
    DWORD promptColor_ = 0;
    RECT textMargins_ = {0, 0, 0, 0};
    CUIString dropBoxAttributes_;
    SIZE dropBoxSize_ = {0, 150};
    UINT state_ = 0;
    DWORD hotBackColor_ = 0;
    DWORD pushedBackColor_ = 0;
    DWORD itemTextColor_ = 0;
    int fontIndex_ = -1;
    UIImageDrawRecord normalImage_;
    UIImageDrawRecord hotImage_;
    UIImageDrawRecord pushedImage_;
    UIImageDrawRecord focusedImage_;
    UIImageDrawRecord disabledImage_;
    UIListStyleRecord style_;
};

}  // namespace SkinUI
