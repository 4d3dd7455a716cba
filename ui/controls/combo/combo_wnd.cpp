/*
 * Runs the pop-up from opening to self-deletion. OpenFor measures the items, gets a rectangle from
 * PlanComboPopup and creates the window; WM_CREATE then builds a body that borrows the combo's
 * items. Keys go back to the combo, while choosing, Return, Escape and loss of focus all lead
 * through WM_KILLFOCUS to a posted WM_CLOSE. The items are handed back on WM_CLOSE, before the
 * window is destroyed, and AfterWindowDestroyed clears the combo's pointer and deletes the object.
 * Code that uses combo_ after opening must allow for null, since ForgetOwner can clear it at any
 * time.
 */
#include "ui/controls/combo/combo_wnd.h"

#include <algorithm>

#include "ui/controls/button/button_ui.h"
#include "ui/controls/combo/combo_body_ui.h"
#include "ui/controls/combo/combo_popup_geometry.h"
#include "ui/controls/combo/combo_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {

namespace {

constexpr int kItemPad = 4;
constexpr int kCornerSize = 9;
constexpr int kWheelStep = 16;
constexpr DWORD kThumbColor = 0xFF5E5E62;
constexpr DWORD kTrackColor = 0xFF4C4C52;
constexpr wchar_t kListBackground[] = L"file='common9\\combobox_list_bg.png' corner='10,10,10,10'";

// Climbs GetParent until it returns null; for a pop-up window GetParent gives the owner, so owners
// are climbed too. A null window comes back as null.
HWND TopLevelOf(HWND window)
{
    for (HWND parent = window != nullptr ? GetParent(window) : nullptr; parent != nullptr;
         parent = GetParent(parent)) {
        window = parent;
    }
    return window;
}

// Uses the pointer's position at the time of the call, not the coordinates carried by the message
// being handled.
CControlUI* ControlUnderCursor(HWND window, const CUIManager& manager)
{
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(window, &point);
    return manager.ControlAtPoint(point);
}

bool TypeIs(const CControlUI* control, const wchar_t* type)
{
    return control != nullptr && wcscmp(control->GetTypeName(), type) == 0;
}

}  // namespace

const wchar_t* CComboWnd::GetRegisteredClassName() const { return L"ComboWnd"; }

const wchar_t* CComboWnd::GetSuperclassSource() const { return nullptr; }

UINT CComboWnd::GetClassStyleBits() const { return CWindowWnd::GetClassStyleBits() | CS_DROPSHADOW; }

bool CComboWnd::OpenFor(CComboUI* combo)
{
    combo_ = combo;
    body_ = nullptr;
    // Kept so that Escape can undo selections made by keyboard while the pop-up is open.
    selectedAtOpening_ = combo->GetSelectedIndex();
    scrollBarPressed_ = false;

    CUIManager* owner = combo->GetOwnerManager();
    HWND host = owner != nullptr ? owner->HostWindow() : nullptr;
    ComboPopupInput in;
    if (HWND top = TopLevelOf(host)) {
        GetWindowRect(top, &in.topWindow);
    }
    in.owner = combo->GetBounds();
    in.dropBox = combo->GetDropBoxSize();
    in.pad = CUIManager::IsScalingEnabled() ? static_cast<int>(CUIManager::ScaleFactor() * kItemPad) : kItemPad;
    // A drop box width of 0, the default, means as wide as the combo itself.
    const int width = in.dropBox.cx > 0 ? in.dropBox.cx : in.owner.right - in.owner.left;
    for (int i = 0; i < combo->CContainerUI::GetChildCount(); ++i) {
        CControlUI* item = combo->CContainerUI::GetChildAt(i);
        if (!item->IsShown()) {
            continue;
        }
        // Hidden items add nothing. With three shown items 20 high and a pad of 4, the running
        // height goes 24, 48, 72; if the second is selected, selectedBottom is 48, its lower edge
        // including the pad.
        in.itemsHeight += item->MeasureSize(SIZE{width, in.dropBox.cy}).cy + in.pad;
        if (i == combo->GetSelectedIndex()) {
            in.selectedBottom = in.itemsHeight;
        }
    }
    if (host != nullptr) {
        MapWindowPoints(host, HWND_DESKTOP, &in.clientToScreen, 1);
    }
    in.shiftForSelection = CUIManager::ScaleValue(combo->GetSelectedIndex() == 5 ? 24 : -8);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        in.workArea = monitor.rcWork;
    } else {
        in.workArea = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    const ComboPopupPlan plan = PlanComboPopup(in);

    if (CreateInRect(host, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, plan.rect) == nullptr) {
        if (body_ != nullptr) {
            HandBackItems();
        }
        delete this;
        return false;
    }
    // body_ is already set here because WM_CREATE is handled while CreateInRect is still running.
    if (plan.pendingScrollY > 0 && body_ != nullptr) {
        body_->SetPendingScrollY(plan.pendingScrollY);
    }
    ShowWindow(GetHWND(), SW_SHOW);
    return true;
}

// Order matters, as later settings are applied over earlier ones: the class defaults for
// VerticalLayout from the combo's manager, then the fixed inset and background, then the combo's
// own drop box attributes, and last the scroll bar colours.
void CComboWnd::CreateBody()
{
    manager_.SetUseSharedResources(true);
    manager_.BindWindow(GetHWND(), L"");
    body_ = new CComboBodyUI(combo_);
    body_->AttachManager(&manager_, nullptr, true);
    CUIManager* owner = combo_->GetOwnerManager();
    if (const wchar_t* defaults = owner != nullptr ? owner->ClassAttributeList(L"VerticalLayout") : nullptr) {
        body_->ApplyAttributeString(defaults);
    }
    body_->SetInsetRect(RECT{1, 1, 1, 1});
    body_->SetBackImage(kListBackground);
    // The combo still owns the items; the body only shows them and must not delete them when it
    // goes.
    body_->SetDeletesChildren(false);
    body_->ConfigureScrollBars(true, false);
    body_->ApplyAttributeString(combo_->GetDropBoxAttributes().GetData());
    if (CScrollBarUI* bar = body_->GetVertScrollBar()) {
        bar->SetThumbFillColor(kThumbColor);
        bar->SetBackColor(kTrackColor);
    }
    // The qualified calls bypass virtual dispatch, so no override in a derived class takes part in
    // lending the items.
    for (int i = 0; i < combo_->CContainerUI::GetChildCount(); ++i) {
        body_->CContainerUI::AppendChild(combo_->CContainerUI::GetChildAt(i));
    }
    manager_.AttachRoot(body_);
}

// Attaches the combo to its own manager and parent again, since its items were lent to a body
// under the pop-up's manager. The bounds set are the ones the combo already has, so it is laid out
// again in place, and the focus returns to it.
void CComboWnd::HandBackItems()
{
    if (combo_ == nullptr) {
        return;
    }
    CControlUI* parent = combo_->GetParentControl();
    combo_->AttachManager(combo_->GetOwnerManager(), parent, false);
    combo_->SetBounds(combo_->IsFloating() ? combo_->GetBoundsInParent() : combo_->GetBounds(), false);
    combo_->TakeFocus();
}

// Starts at the parent, so the pop-up itself does not count, only windows below it. The
// WM_KILLFOCUS this window posts to itself relies on that: it still has the focus then and must
// close all the same.
bool CComboWnd::OwnsFocusWindow(HWND focus) const
{
    for (HWND window = focus != nullptr ? GetParent(focus) : nullptr; window != nullptr; window = GetParent(window)) {
        if (window == GetHWND()) {
            return true;
        }
    }
    return false;
}

LRESULT CComboWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (combo_ != nullptr) {
            CreateBody();
        }
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            RECT r;
            GetWindowRect(GetHWND(), &r);
            // A window region is measured from the window's own top left corner, so the screen
            // rectangle is moved to 0,0. A 200 by 150 window gets a region to 201,151, because the
            // region leaves out its right and bottom edges.
            OffsetRect(&r, -r.left, -r.top);
            const int corner = CUIManager::ScaleValue(kCornerSize);
            HRGN region = CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, corner, corner);
            // The window owns the region from here on.
            SetWindowRgn(GetHWND(), region, TRUE);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (TypeIs(ControlUnderCursor(GetHWND(), manager_), L"ScrollBar")) {
            // Remembered until the release, so that a thumb drag ending over an item does not
            // close the pop-up.
            scrollBarPressed_ = true;
        }
        break;
    case WM_LBUTTONUP:
        if (scrollBarPressed_) {
            scrollBarPressed_ = false;
        } else if (CControlUI* control = ControlUnderCursor(GetHWND(), manager_)) {
            if (!TypeIs(control, L"ScrollBar") && !TypeIs(control, L"CComboBodyUI")) {
                // Posted rather than sent, so the manager handles this release, and the item under
                // it, before closing begins.
                PostMessageW(GetHWND(), WM_KILLFOCUS, 0, 0);
            }
        }
        break;
    case WM_KEYDOWN:
        if (combo_ == nullptr) {
            break;
        }
        if (wParam == VK_RETURN) {
            PostMessageW(GetHWND(), WM_KILLFOCUS, 0, 0);
            break;
        }
        if (wParam == VK_ESCAPE) {
            // Restores the selection from before opening and raises the notification again, then
            // closes like Return.
            combo_->SelectItemAt(selectedAtOpening_, true, true);
            EnsureItemVisible(selectedAtOpening_);
            PostMessageW(GetHWND(), WM_KILLFOCUS, 0, 0);
            break;
        }
        {
            // Other keys are repackaged for the combo, whose SelectFromKey keeps the pop-up open,
            // and the new selection is scrolled into view. Returning 0 keeps the key from the
            // pop-up's own manager.
            UIEventRecord event;
            event.type = kUIEventKeyDown;
            event.character = static_cast<WORD>(wParam);
            event.wParam = wParam;
            event.lParam = lParam;
            event.timestamp = GetTickCount();
            event.sender = combo_;
            combo_->HandleEvent(event);
            EnsureItemVisible(combo_->GetSelectedIndex());
            return 0;
        }
    case WM_MOUSEWHEEL:
        // HIWORD is unsigned, so without the cast no wheel turn would count as negative. Only the
        // sign is used: deltas of -120 and -240 both scroll 16 down.
        Scroll(0, static_cast<short>(HIWORD(wParam)) < 0 ? kWheelStep : -kWheelStep);
        return 0;
    case WM_KILLFOCUS:
        // wParam is the window gaining the focus, or 0 when posted from here. Focus moving to this
        // window or one of its children keeps the pop-up open.
        if (reinterpret_cast<HWND>(wParam) != GetHWND() && !OwnsFocusWindow(GetFocus())) {
            PostMessageW(GetHWND(), WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_CLOSE:
        // Has to run while the window and body still exist; the message then goes on to the normal
        // closing below.
        HandBackItems();
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (manager_.HandleWindowMessage(message, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// The last call on this object: the combo's pointer is cleared first so that it never refers to a
// deleted pop-up, and nothing may use a member after the delete.
void CComboWnd::AfterWindowDestroyed(HWND)
{
    if (combo_ != nullptr) {
        combo_->dropDown_ = nullptr;
        combo_->state_ &= ~static_cast<UINT>(kButtonPushed);
        combo_->RequestRepaint();
    }
    delete this;
}

void CComboWnd::EnsureItemVisible(int index)
{
    if (combo_ == nullptr || body_ == nullptr || combo_->GetSelectedIndex() < 0) {
        return;
    }
    CControlUI* item = body_->CContainerUI::GetChildAt(index);
    if (item == nullptr) {
        return;
    }
    RECT visible = body_->GetBounds();
    // A visible horizontal scroll bar covers the bottom of the body, so that strip does not count
    // as visible.
    if (const CScrollBarUI* bar = body_->GetHorzScrollBar(); bar != nullptr && bar->IsShown()) {
        visible.bottom -= bar->GetFixedCy();
    }
    const RECT& r = item->GetBounds();
    if (r.top >= visible.top && r.bottom < visible.bottom) {
        return;
    }
    // With a visible range of 100 to 250, an item at 80 to 104 gives -20 and one at 240 to 264
    // gives 14. An item overlapping both ends is aligned by its bottom, as the second test
    // overwrites the first.
    int dy = 0;
    if (r.top < visible.top) {
        dy = r.top - visible.top;
    }
    if (r.bottom > visible.bottom) {
        dy = r.bottom - visible.bottom;
    }
    Scroll(0, dy);
}

// Takes a distance relative to the current offset; a positive dy moves towards the later items.
void CComboWnd::Scroll(int dx, int dy)
{
    if ((dx == 0 && dy == 0) || body_ == nullptr) {
        return;
    }
    const SIZE offset = body_->GetScrollOffset();
    body_->SetScrollOffset(SIZE{offset.cx + dx, offset.cy + dy});
}

}  // namespace SkinUI
