#pragma once

#include "ui/controls/list/list_interfaces.h"
#include "ui/core/layout/vertical_layout_ui.h"

namespace SkinUI {

class CListBodyUI;
class CListHeaderUI;

// The framework's list ("List"): a header of column captions over a
// scrolling body of items, one shared item style, a single selection, an
// expanded item, and keyboard and wheel navigation. Its container operations
// route header captions to the header and everything else to the body; the
// scroll operations are the body's.
class CListUI : public CVerticalLayoutUI, public IListUI {
public:
    CListUI();
    ~CListUI() override = default;

    // ---- CControlUI / CContainerUI ----
    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void OffsetBounds(int dx, int dy, bool invalidate = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;

    int GetChildSpacing() const override;
    void SetChildSpacing(int spacing) override;
    SIZE GetScrollOffset() const override;
    SIZE GetScrollExtent() const override;
    void SetScrollOffset(SIZE offset) override;
    void ScrollLineUp() override;
    void ScrollLineDown() override;
    void ScrollPageUp() override;
    void ScrollPageDown() override;
    void ScrollToTop() override;
    void ScrollToBottom() override;
    void ScrollLineLeft() override;
    void ScrollLineRight() override;
    void ScrollPageLeft() override;
    void ScrollPageRight() override;
    void ScrollToLeftEnd() override;
    void ScrollToRightEnd() override;
    void ConfigureScrollBars(bool verticalWanted, bool horizontalWanted) override;
    CScrollBarUI* GetVertScrollBar() const override;
    CScrollBarUI* GetHorzScrollBar() const override;

    // ---- IContainerUI: items in the body, captions in the header ----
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

    // ---- IListUI ----
    UIListStyleRecord* GetListStyle() override { return &style_; }
    int GetSelectedIndex() const override { return selectedIndex_; }
    bool SelectItemAt(int index, bool takeFocus = false, bool notify = true) override;
    void HandleItemEvent(UIEventRecord& event) override { HandleEvent(event); }
    bool SetItemExpanded(int index, bool expand) override;
    int GetExpandedIndex() const override { return expandedIndex_; }
    CListHeaderUI* GetHeaderControl() const override { return header_; }
    CListBodyUI* GetBodyControl() const override { return body_; }
    IListTextSourceUI* GetTextSource() const override { return textSource_; }
    void SetTextSource(IListTextSourceUI* source) override { textSource_ = source; }

    void ScrollBy(int dx, int dy);
    void ScrollItemIntoView(int index);
    bool IsScrollSelect() const { return scrollSelect_; }
    void SetScrollSelect(bool on) { scrollSelect_ = on; }
    // The column count follows the header's captions, at most 64.
    void RefreshColumnCount();

private:
    enum class ChildKind { Header, HeaderItem, Item };
    static ChildKind KindOf(CControlUI* control);
    bool AdoptHeader(CControlUI* header);
    bool RemoveItemAt(int index, bool keep);
    // Every shown caption's position becomes its column, shifted left by the
    // body's horizontal offset.
    void PlaceColumns();
    // Lays a hidden header over a span so its captions still give columns.
    void LayOutHiddenHeader(const RECT& span);
    void SelectFromKey(int index);

    bool scrollSelect_ = false;
    int selectedIndex_ = -1;
    int expandedIndex_ = -1;
    IListTextSourceUI* textSource_ = nullptr;  // not owned
    CListBodyUI* body_ = nullptr;              // a child, owned by the container
    CListHeaderUI* header_ = nullptr;          // a child, owned by the container
    UIListStyleRecord style_;
};

}  // namespace SkinUI
