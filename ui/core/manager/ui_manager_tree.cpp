/*
 * Ties a control tree to its window and keeps the manager's references to controls in step with
 * it. AttachRoot replaces the tree, InitControls links controls to the manager and enters their
 * names, and ForgetControl wipes the references to a control that is going away. The invalidation
 * methods feed the paint pass, and the rest looks up controls by point, maintains listener lists
 * and native child windows, and reports mouse capture and key state.
 */
#include "ui/core/manager/ui_manager.h"

#include "ui/core/control/control_ui.h"
#include "ui/core/manager/layered_repaint_timer.h"

namespace SkinUI {
namespace {

CControlUI* RegisterNameVisitor(CControlUI* control, void* manager)
{
    static_cast<CUIManager*>(manager)->RegisterControlName(control);
    return nullptr;  // visit the whole subtree
}

// PtInRect leaves out the right and bottom edges: with bounds 0, 0, 10, 10 the point 9, 9 hits and
// 10, 10 does not, so adjoining controls never both claim an edge.
CControlUI* ControlContainsPoint(CControlUI* control, void* point)
{
    return PtInRect(&control->GetBounds(), *static_cast<const POINT*>(point)) ? control : nullptr;
}

bool AddOnce(CUIPointerArray& list, void* item)
{
    if (item == nullptr || list.FindItem(item) >= 0) {
        return false;
    }
    return list.PushBack(item);
}

// Unlike AddOnce, this accepts duplicates. RemoveItem takes out one entry per call, so an item
// added twice must be removed twice.
bool Add(CUIPointerArray& list, void* item)
{
    return item != nullptr && list.PushBack(item);
}

bool RemoveItem(CUIPointerArray& list, void* item)
{
    const int index = list.FindItem(item);
    return index >= 0 && list.RemoveRange(index, 1);
}

}  // namespace

bool CUIManager::AttachRoot(CControlUI* root)
{
    // Focus is moved away while the old tree is still attached, before the other references to its
    // controls are dropped.
    MoveFocus(nullptr, false);
    hover_ = nullptr;
    click_ = nullptr;
    keyControl_ = nullptr;
    if (root_ != nullptr) {
        // Earlier cleanup is finished and queued notifications are dropped before the old root
        // joins the cleanup list. The old root itself therefore survives this call and waits for a
        // later DisposeDelayedCleanup.
        DisposeDelayedCleanup();
        FreeQueuedNotifications();
        controlNames_.Resize(kMapBuckets);
        postPaintControls_.Clear();
        nativeWindows_.Clear();
        nativeWindowOwners_.Clear();
        AddDelayedCleanup(root_);
    }
    root_ = root;
    // These flags make the next paint lay out the new tree, raise the first-layout notification
    // and set the initial focus.
    firstLayoutPending_ = true;
    relayoutNeeded_ = true;
    focusPending_ = true;
    focusCuesShown_ = false;
    // A null root is stored as well: the old tree is detached, and the result is false.
    return InitControls(root_, nullptr);
}

bool CUIManager::InitControls(CControlUI* control, CControlUI* parent)
{
    if (control == nullptr) {
        return false;
    }
    // Without an explicit parent the control keeps the one it already has. The manager is attached
    // first, then the names of the whole subtree are registered.
    control->AttachManager(this, parent != nullptr ? parent : control->GetParentControl(), true);
    control->LocateControl(RegisterNameVisitor, this, 0);
    return true;
}

// The references are simply cleared, with no focus or mouse events sent to the control.
void CUIManager::ForgetControl(CControlUI* control)
{
    if (keyControl_ == control) {
        keyControl_ = nullptr;
    }
    if (hover_ == control) {
        hover_ = nullptr;
    }
    if (click_ == control) {
        click_ = nullptr;
    }
    if (focus_ == control) {
        focus_ = nullptr;
    }
    KillControlTimers(control);
    const CUIString name = control->GetControlName();
    // The name may by now belong to a different control, whose entry must stay.
    if (!name.IsEmptyText() && controlNames_.Find(name.GetData(), false) == control) {
        controlNames_.Remove(name.GetData());
    }
    for (int i = 0; i < asyncNotifications_.GetSize(); ++i) {
        auto* queued = static_cast<UINotifyRecord*>(asyncNotifications_[i]);
        if (queued->sender == control) {
            // The notification is still delivered to the general notifiers; NotifyListeners skips
            // the sender's handlers when it is null.
            queued->sender = nullptr;
        }
    }
}

// Clips the caller's rectangle in place to non-negative coordinates and never leaves it inverted.
// For example, -5, 10, 20, 4 becomes 0, 10, 20, 10, which is empty.
void CUIManager::InvalidateArea(RECT& area)
{
    area.left = area.left < 0 ? 0 : area.left;
    area.top = area.top < 0 ? 0 : area.top;
    // Compared with the left edge after that was clipped, so an area wholly off the left side,
    // such as -20 to -5, shrinks to zero width.
    area.right = area.right < area.left ? area.left : area.right;
    area.bottom = area.bottom < area.top ? area.top : area.bottom;
    if (layered_) {
        const bool nothingWaited = IsRectEmpty(&pendingLayeredRect_) != FALSE;
        UnionRect(&pendingLayeredRect_, &pendingLayeredRect_, &area);
        // The repaint is armed only when the pending area goes from empty to filled; later areas
        // just widen it until PaintWindow takes it.
        if (nothingWaited && window_ != nullptr && !IsRectEmpty(&pendingLayeredRect_)) {
            ArmLayeredRepaint(window_);
        }
    } else if (window_ != nullptr) {
        InvalidateRect(window_, &area, FALSE);
    }
}

void CUIManager::InvalidateAll()
{
    RECT client = {0, 0, 0, 0};
    if (window_ != nullptr) {
        GetClientRect(window_, &client);
    }
    InvalidateArea(client);
}

// Sets the flag and nothing more: the layout happens in the next paint, which this call does not
// trigger.
void CUIManager::RequestRelayout() { relayoutNeeded_ = true; }

CControlUI* CUIManager::ControlAtPoint(POINT point) const
{
    if (root_ == nullptr) {
        return nullptr;
    }
    // Hidden controls are left out, and later siblings are tried first, so the later of two
    // overlapping ones wins.
    return root_->LocateControl(ControlContainsPoint, &point,
                                kLocateShownOnly | kLocateHitTest | kLocateLastChildFirst);
}

bool CUIManager::RegisterMessageFilter(IMessageFilterUI* filter) { return Add(messageFilters_, filter); }
bool CUIManager::UnregisterMessageFilter(IMessageFilterUI* filter) { return RemoveItem(messageFilters_, filter); }
bool CUIManager::AddPreMessageFilter(IMessageFilterUI* filter) { return Add(preMessageFilters_, filter); }
bool CUIManager::RemovePreMessageFilter(IMessageFilterUI* filter) { return RemoveItem(preMessageFilters_, filter); }
bool CUIManager::AddPostPaint(CControlUI* control) { return Add(postPaintControls_, control); }
bool CUIManager::RemovePostPaint(CControlUI* control) { return RemoveItem(postPaintControls_, control); }

bool CUIManager::RegisterAcceleratorTranslator(ITranslateAccelerator* translator)
{
    return Add(acceleratorTranslators_, translator);
}

bool CUIManager::UnregisterAcceleratorTranslator(ITranslateAccelerator* translator)
{
    return RemoveItem(acceleratorTranslators_, translator);
}

// Entered once at most; a second call for the same control returns false.
bool CUIManager::AddMouseLeaveListener(CControlUI* control) { return AddOnce(mouseLeaveListeners_, control); }
bool CUIManager::RemoveMouseLeaveListener(CControlUI* control) { return RemoveItem(mouseLeaveListeners_, control); }

bool CUIManager::RegisterNativeWindow(CControlUI* owner, HWND window)
{
    if (window == nullptr) {
        return false;
    }
    RECT area = WindowRectInClient(window);
    // Done before the duplicate check, so registering a known window again still repaints its area
    // although the result is false.
    InvalidateArea(area);
    if (nativeWindows_.FindItem(window) >= 0) {
        return false;
    }
    if (!nativeWindows_.PushBack(window)) {
        return false;
    }
    // Owners and windows are parallel lists matched by index. If the owner cannot be added, the
    // window just appended is taken back to keep them aligned.
    if (!nativeWindowOwners_.PushBack(owner)) {
        nativeWindows_.RemoveRange(nativeWindows_.GetSize() - 1, 1);
        return false;
    }
    return true;
}

bool CUIManager::UnregisterNativeWindow(HWND window)
{
    const int index = nativeWindows_.FindItem(window);
    if (index < 0) {
        return false;
    }
    nativeWindows_.RemoveRange(index, 1);
    nativeWindowOwners_.RemoveRange(index, 1);
    return true;
}

// Window rectangles come in screen coordinates, so both corners are converted to the host's client
// area.
RECT CUIManager::WindowRectInClient(HWND window) const
{
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    POINT topLeft = {rect.left, rect.top};
    POINT bottomRight = {rect.right, rect.bottom};
    ScreenToClient(window_, &topLeft);
    ScreenToClient(window_, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CUIManager::BeginMouseCapture()
{
    SetCapture(window_);
    mouseCaptured_ = true;
}

void CUIManager::EndMouseCapture()
{
    // Cleared first: the release sends WM_CAPTURECHANGED, which must tell
    // our own release from a capture taken by another window.
    mouseCaptured_ = false;
    ReleaseCapture();
}

// Tells whether the manager holds its own capture request, without asking Windows.
bool CUIManager::IsMouseCaptured() const { return mouseCaptured_; }
HWND CUIManager::HostWindow() const { return window_; }
HDC CUIManager::DeviceContext() const { return windowDc_; }
HBITMAP CUIManager::OffscreenBitmap() const { return offscreenBitmap_; }
CControlUI* CUIManager::RootControl() const { return root_; }
POINT CUIManager::LastMousePoint() const { return lastMousePoint_; }
bool CUIManager::IsPaintInProgress() const { return paintInProgress_; }
void CUIManager::SetPaintInProgress(bool inProgress) { paintInProgress_ = inProgress; }
bool CUIManager::UsesLayeredWindow() const { return layered_; }
bool CUIManager::IsActivationSuppressed() const { return noActivate_; }
// This is the manager's shared scratch list: LayOutTree clears and refills it, so results must be
// used before the next layout.
CUIPointerArray* CUIManager::FoundControls() { return &foundControls_; }
const RECT& CUIManager::CaptionRect() const { return caption_; }
const RECT& CUIManager::SizeBox() const { return sizeBox_; }
SIZE CUIManager::RoundCornerSize() const { return roundCorner_; }
SIZE CUIManager::MinTrackSize() const { return minTrackSize_; }
SIZE CUIManager::MaxTrackSize() const { return maxTrackSize_; }
SIZE CUIManager::InitSize() const { return initSize_; }
bool CUIManager::FrameFixWhenZoomed() const { return frameFixWhenZoomed_; }

// Combines one flag per key held down, so Ctrl with the left button gives kUIKeyControl |
// kUIKeyLeftButton.
WORD CUIManager::ModifierKeyState()
{
    WORD state = 0;
    // The high bit means the key is down; the low bit is the toggle state and is ignored.
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    if (down(VK_LBUTTON)) {
        state |= kUIKeyLeftButton;
    }
    if (down(VK_RBUTTON)) {
        state |= kUIKeyRightButton;
    }
    if (down(VK_SHIFT)) {
        state |= kUIKeyShift;
    }
    if (down(VK_CONTROL)) {
        state |= kUIKeyControl;
    }
    if (down(VK_MENU)) {
        state |= kUIKeyAlt;
    }
    return state;
}

}  // namespace SkinUI
