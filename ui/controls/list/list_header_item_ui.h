#pragma once

#include <windows.h>

#include "ui/core/control/control_ui.h"

namespace SkinUI {

// State bits of a header caption.
enum ListHeaderItemState : UINT {
    kHeaderItemFocused = 0x01,
    kHeaderItemHot = 0x08,
    kHeaderItemPushed = 0x10,
    kHeaderItemDragging = 0x40,
};

// One column caption of a list header ("ListHeaderItem"): a text, state
// images, and a separator on its right edge (left when the width is
// negative) that resizes the caption, and with it the list's column, when
// dragged. A press elsewhere raises "headerclick".
class CListHeaderItemUI : public CControlUI {
public:
    CListHeaderItemUI();
    ~CListHeaderItemUI() override = default;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    void SetUsable(bool enable = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE MeasureSize(SIZE available) override;
    void PaintStateImage(HDC dc) override;
    void PaintTextContent(HDC dc) override;

    RECT GetSeparatorRect() const;
    UINT GetItemState() const { return state_; }

    void SetDragable(bool dragable);
    bool IsDragable() const { return dragable_; }
    void SetFontId(int id) { fontId_ = id; }
    int GetFontId() const { return fontId_; }
    void SetSeparatorWidth(int width) { separatorWidth_ = width; }
    int GetSeparatorWidth() const { return separatorWidth_; }
    void SetTextColor(DWORD color);
    DWORD GetTextColor() const { return textColor_; }
    void SetSeparatorColor(DWORD color);
    void SetTextPadding(RECT padding);
    RECT GetTextPadding() const { return textPadding_; }
    void SetShowHtml(bool show);
    UINT GetTextStyle() const { return textStyle_; }
    void SetNormalImage(const wchar_t* image);
    void SetHotImage(const wchar_t* image);
    void SetPushedImage(const wchar_t* image);
    void SetFocusedImage(const wchar_t* image);
    void SetSeparatorImage(const wchar_t* image);

private:
    void SetImage(UIImageDrawRecord& record, const wchar_t* image);
    // The rest of the event handling once the drag and press steps are done.
    void HandleHover(UIEventRecord& event);
    void DragTo(POINT point);
    void RequestHeaderRelayout();

    POINT dragAnchor_ = {0, 0};
    bool dragable_ = true;
    UINT state_ = 0;
    int separatorWidth_ = 4;
    DWORD textColor_ = 0;
    DWORD separatorColor_ = 0;
    int fontId_ = -1;
    UINT textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    bool showHtml_ = false;
    RECT textPadding_ = {2, 0, 2, 0};
    UIImageDrawRecord normalImage_;
    UIImageDrawRecord hotImage_;
    UIImageDrawRecord pushedImage_;
    UIImageDrawRecord focusedImage_;
    UIImageDrawRecord separatorImage_;
};

}  // namespace SkinUI
