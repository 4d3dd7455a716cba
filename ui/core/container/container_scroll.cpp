/*
 * Scrolls a container by moving its children, and manages its two scroll bars. The bars hold the
 * scroll state: offset and extent are read from them, and an axis without a shown bar counts as 0.
 * The line, page and end commands each become a relative step for ScrollBy, which hands the new
 * absolute offset to SetScrollOffset, where the children are moved. ConfigureScrollBars creates
 * and drops the bars to match what is wanted.
 */
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// The line step when nothing larger applies: a button's step of the bar.
constexpr int kBaseLineStep = 8;
// Scroll bars take their background from this theme colour.
constexpr int kScrollBarThemeColor = 4;

}  // namespace

CScrollBarUI* CContainerUI::GetVertScrollBar() const { return verticalScrollBar_; }
CScrollBarUI* CContainerUI::GetHorzScrollBar() const { return horizontalScrollBar_; }

SIZE CContainerUI::GetScrollOffset() const
{
    SIZE offset = {0, 0};
    if (IsShownBar(horizontalScrollBar_)) {
        offset.cx = horizontalScrollBar_->GetScrollValue();
    }
    if (IsShownBar(verticalScrollBar_)) {
        offset.cy = verticalScrollBar_->GetScrollValue();
    }
    return offset;
}

SIZE CContainerUI::GetScrollExtent() const
{
    SIZE extent = {0, 0};
    if (IsShownBar(horizontalScrollBar_)) {
        extent.cx = horizontalScrollBar_->GetValueRange();
    }
    if (IsShownBar(verticalScrollBar_)) {
        extent.cy = verticalScrollBar_->GetValueRange();
    }
    return extent;
}

void CContainerUI::SetScrollOffset(SIZE offset)
{
    int dx = 0;
    int dy = 0;
    if (IsShownBar(verticalScrollBar_)) {
        const int before = verticalScrollBar_->GetScrollValue();
        verticalScrollBar_->SetScrollValue(offset.cy, true);
        // The move is measured from what the bar accepted, not from the request, so children and
        // bar stay in step at the limits. If the bar goes from 20 to 40 on a request for 90, dy is
        // 20 and the children move up by 20.
        dy = verticalScrollBar_->GetScrollValue() - before;
    }
    if (IsShownBar(horizontalScrollBar_)) {
        const int before = horizontalScrollBar_->GetScrollValue();
        horizontalScrollBar_->SetScrollValue(offset.cx, true);
        dx = horizontalScrollBar_->GetScrollValue() - before;
    }
    if (dx == 0 && dy == 0) {
        return;
    }
    for (int i = 0; i < CContainerUI::GetChildCount(); ++i) {
        CControlUI* child = CContainerUI::GetChildAt(i);
        if (child->IsShown() && !child->IsFloating()) {
            // Content moves against the change in scroll value, hence the minus signs; floating
            // children stay where they are.
            child->OffsetBounds(-dx, -dy, false);
        }
    }
    RequestRepaint();
}

namespace {

// A snap unit above 1 sets the step, so that one line moves by a whole unit. Otherwise it is the
// default font's height plus 8: 24 for a height of 16, or just 8 when there is no manager or no
// font.
int VerticalLineStep(CUIManager* manager, const CScrollBarUI* bar)
{
    if (bar != nullptr && bar->GetSnapUnit() > 1) {
        return bar->GetSnapUnit();
    }
    if (manager == nullptr) {
        return kBaseLineStep;
    }
    // The default font's record, asked for by a negative id so that its
    // text metrics are read if nobody has read them yet.
    const UIFontRecord* font = manager->FontRecordById(-1);
    return (font != nullptr ? static_cast<int>(font->metrics.tmHeight) : 0) + kBaseLineStep;
}

int HorizontalLineStep(const CScrollBarUI* bar)
{
    return bar != nullptr && bar->GetSnapUnit() > 1 ? bar->GetSnapUnit() : kBaseLineStep;
}

}  // namespace

namespace {

void ScrollBy(CContainerUI& container, int dx, int dy)
{
    SIZE offset = container.GetScrollOffset();
    offset.cx += dx;
    offset.cy += dy;
    container.SetScrollOffset(offset);
}

int PageHeight(const CContainerUI& container)
{
    const RECT inset = container.GetInsetRect();
    const CScrollBarUI* bar = container.GetHorzScrollBar();
    // A page is the visible height: 300 with insets of 10 and 10 and a shown horizontal bar 16
    // high gives 264.
    return container.GetBoundsHeight() - inset.top - inset.bottom - (IsShownBar(bar) ? bar->GetFixedCy() : 0);
}

int PageWidth(const CContainerUI& container)
{
    const RECT inset = container.GetInsetRect();
    const CScrollBarUI* bar = container.GetVertScrollBar();
    // The vertical bar takes up width, so it is the one that counts here.
    return container.GetBoundsWidth() - inset.left - inset.right - (IsShownBar(bar) ? bar->GetFixedCx() : 0);
}

}  // namespace

void CContainerUI::ScrollLineUp() { ScrollBy(*this, 0, -VerticalLineStep(manager_, verticalScrollBar_)); }
void CContainerUI::ScrollLineDown() { ScrollBy(*this, 0, VerticalLineStep(manager_, verticalScrollBar_)); }
void CContainerUI::ScrollPageUp() { ScrollBy(*this, 0, -PageHeight(*this)); }
void CContainerUI::ScrollPageDown() { ScrollBy(*this, 0, PageHeight(*this)); }
void CContainerUI::ScrollToTop() { ScrollBy(*this, 0, -GetScrollOffset().cy); }
// The step is the distance left to the end: extent 100 at offset 30 gives 70.
void CContainerUI::ScrollToBottom() { ScrollBy(*this, 0, GetScrollExtent().cy - GetScrollOffset().cy); }
void CContainerUI::ScrollLineLeft() { ScrollBy(*this, -HorizontalLineStep(horizontalScrollBar_), 0); }
void CContainerUI::ScrollLineRight() { ScrollBy(*this, HorizontalLineStep(horizontalScrollBar_), 0); }
void CContainerUI::ScrollPageLeft() { ScrollBy(*this, -PageWidth(*this), 0); }
void CContainerUI::ScrollPageRight() { ScrollBy(*this, PageWidth(*this), 0); }
void CContainerUI::ScrollToLeftEnd() { ScrollBy(*this, -GetScrollOffset().cx, 0); }
void CContainerUI::ScrollToRightEnd() { ScrollBy(*this, GetScrollExtent().cx - GetScrollOffset().cx, 0); }

namespace {

// Makes or drops one of the container's bars as wanted.
void ConfigureBar(CScrollBarUI*& bar, bool wanted, bool horizontal, CContainerUI* owner, CUIManager* manager)
{
    if (!wanted) {
        if (bar != nullptr) {
            bar->Dispose();
            // The parameter refers to the container's own member, so clearing it is what tells the
            // other methods that there is no bar.
            bar = nullptr;
        }
        return;
    }
    if (bar != nullptr) {
        // An existing bar keeps its scroll value and style when it is asked for again.
        return;
    }
    bar = new CScrollBarUI;
    bar->SetValueRange(0);
    if (horizontal) {
        bar->SetHorizontal(true);
    }
    bar->SetOwner(owner);
    bar->AttachManager(manager, nullptr, false);
    bar->SetBackColorFromTheme(kScrollBarThemeColor);
    if (manager != nullptr) {
        // Class defaults are applied last, so they can replace settings made above; a bar made
        // without a manager gets none.
        const wchar_t* defaults = manager->ClassAttributeList(horizontal ? L"HScrollBar" : L"VScrollBar");
        if (defaults != nullptr) {
            bar->ApplyAttributeString(defaults);
        }
    }
}

}  // namespace

void CContainerUI::ConfigureScrollBars(bool verticalWanted, bool horizontalWanted)
{
    ConfigureBar(verticalScrollBar_, verticalWanted, false, this, manager_);
    ConfigureBar(horizontalScrollBar_, horizontalWanted, true, this, manager_);
    // A shown bar takes room from the content area, so the children have to be placed anew.
    MarkForRelayout();
}

}  // namespace SkinUI
