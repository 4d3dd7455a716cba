#pragma once

#include <windows.h>

#include "ui/core/control/control_ui.h"
#include "ui/core/types/ui_pointer_array.h"

namespace SkinUI {

class CScrollBarUI;

// The child-list operations every container offers.
class IContainerUI {
public:
    virtual CControlUI* GetChildAt(int index) const = 0;
    virtual int GetChildIndex(CControlUI* control) const = 0;
    virtual bool MoveChildTo(CControlUI* child, int newIndex) = 0;
    virtual bool MoveChildRangeTo(CControlUI* firstChild, int count, int newIndex) = 0;
    virtual int GetChildCount() const = 0;
    virtual bool AppendChild(CControlUI* control) = 0;
    virtual bool InsertChildAt(CControlUI* control, int index) = 0;
    // Unless `keep`, and while the container deletes its children, the child
    // is disposed (after the current message when deletion is deferred).
    virtual bool RemoveChild(CControlUI* control, bool keep = false) = 0;
    virtual bool RemoveChildAt(int index, bool keep = false) = 0;
    virtual void RemoveAllChildren() = 0;

protected:
    ~IContainerUI() = default;
};

// A control that holds other controls: it owns them (while it deletes its
// children) and always its two scroll bars, stacks every child over its
// content area (the layouts replace only the arrangement), paints them
// clipped to that area and scrolls them.
class CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    // ---- CControlUI overrides ----
    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    void AttachManager(CUIManager* manager, CControlUI* parent, bool initialize = true) override;
    RECT GetContentRect() const override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void OffsetBounds(int dx, int dy, bool invalidate = true) override;
    void SetShown(bool show = true) override;
    void SetInheritedShown(bool shown) override;
    void SetAcceptsMouse(bool enable = true) override;
    CControlUI* LocateControl(UIControlVisitor visitor, void* data, UINT flags) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;

    // ---- Container operations, in slot order ----
    virtual RECT GetInsetRect() const;
    virtual void SetInsetRect(RECT inset);
    virtual int GetChildSpacing() const;
    virtual void SetChildSpacing(int spacing);
    virtual int GetChildHorzAlign() const;
    virtual void SetChildHorzAlign(int align);
    virtual int GetChildVertAlign() const;
    virtual void SetChildVertAlign(int align);
    virtual bool DeletesChildren() const;
    virtual void SetDeletesChildren(bool deletes);
    virtual bool DefersChildDeletion() const;
    virtual void SetDefersChildDeletion(bool defers);
    virtual bool ChildrenAcceptMouse() const;
    virtual void SetChildrenAcceptMouse(bool accept);
    virtual int FindSelectableItem(int start, bool forward) const;
    virtual SIZE GetScrollOffset() const;
    virtual SIZE GetScrollExtent() const;
    virtual void SetScrollOffset(SIZE offset);
    virtual void ScrollLineUp();
    virtual void ScrollLineDown();
    virtual void ScrollPageUp();
    virtual void ScrollPageDown();
    virtual void ScrollToTop();
    virtual void ScrollToBottom();
    virtual void ScrollLineLeft();
    virtual void ScrollLineRight();
    virtual void ScrollPageLeft();
    virtual void ScrollPageRight();
    virtual void ScrollToLeftEnd();
    virtual void ScrollToRightEnd();
    virtual void ConfigureScrollBars(bool verticalWanted, bool horizontalWanted);
    virtual CScrollBarUI* GetVertScrollBar() const;
    virtual CScrollBarUI* GetHorzScrollBar() const;
    virtual void PlaceFloatingChild(int index);
    // Called by the layouts once they have measured their children: shows,
    // hides and sizes the bars for the required width and height inside the
    // content rectangle, laying the container out again when that changes.
    virtual void ArrangeScrollBars(RECT content, int requiredWidth, int requiredHeight);

    // ---- IContainerUI ----
    CControlUI* GetChildAt(int index) const override;
    int GetChildIndex(CControlUI* control) const override;
    bool MoveChildTo(CControlUI* child, int newIndex) override;
    bool MoveChildRangeTo(CControlUI* firstChild, int count, int newIndex) override;
    int GetChildCount() const override;
    bool AppendChild(CControlUI* control) override;
    bool InsertChildAt(CControlUI* control, int index) override;
    bool RemoveChild(CControlUI* control, bool keep = false) override;
    bool RemoveChildAt(int index, bool keep = false) override;
    void RemoveAllChildren() override;

protected:
    CUIPointerArray children_;
    RECT inset_ = {0, 0, 0, 0};
    int childSpacing_ = 0;
    int childHorzAlign_ = 0;  // 0 left, 1 center, 2 right
    int childVertAlign_ = 0;  // 0 top, 4 vcenter, 8 bottom
    bool deletesChildren_ = true;
    bool defersDeletion_ = true;
    bool childrenAcceptMouse_ = true;
    bool arrangingScrollBars_ = false;
    CScrollBarUI* verticalScrollBar_ = nullptr;    // owned
    CScrollBarUI* horizontalScrollBar_ = nullptr;  // owned
};

}  // namespace SkinUI
