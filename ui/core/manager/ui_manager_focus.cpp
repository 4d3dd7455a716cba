/*
 * Keeps the window's focus control and moves it, directly or by Tab. Tab steps walk the control
 * tree with MatchTabStop, whose TabSearch carries what the walk has seen so far, and end in
 * MoveFocus. MoveFocus takes the focus from the old control before the new one gets it, so the
 * kill-focus event always precedes the set-focus event.
 */
#include "ui/core/manager/ui_manager.h"

#include "ui/core/control/control_ui.h"

namespace SkinUI {
namespace {

// The walk state of a Tab search over the tree in order.
struct TabSearch {
    CControlUI* focus = nullptr;
    CControlUI* lastTabStop = nullptr;
    bool forward = true;
    bool nextIsIt = false;
};

// Called for one control after another; null lets the walk go on. With tab stops A, B, C and the
// focus on B, a forward search sets nextIsIt at B and answers C, while a backward one answers A,
// remembered in lastTabStop. Without a focus the first tab stop is the answer in either direction.
CControlUI* MatchTabStop(CControlUI* control, void* data)
{
    auto* search = static_cast<TabSearch*>(data);
    if (control == search->focus) {
        if (search->forward) {
            search->nextIsIt = true;
            return nullptr;
        }
        return search->lastTabStop;
    }
    if ((control->GetBehaviorFlags() & kUIBehaviorTabStop) == 0) {
        return nullptr;
    }
    search->lastTabStop = control;
    return (search->nextIsIt || search->focus == nullptr) ? control : nullptr;
}

constexpr UINT kTabSearchFlags =
    CUIManager::kLocateShownOnly | CUIManager::kLocateEnabledOnly | CUIManager::kLocateSelfFirst;

void SendFocusEvent(CControlUI* control, int type, CControlUI* sender)
{
    UIEventRecord event;
    event.type = type;
    event.sender = sender;
    event.timestamp = GetTickCount();
    control->DispatchEvent(event);
}

}  // namespace

CControlUI* CUIManager::FocusedControl() const { return focus_; }

bool CUIManager::FocusCuesShown() const { return focusCuesShown_; }

void CUIManager::SetFocusCuesShown(bool shown)
{
    if (focusCuesShown_ == shown) {
        return;
    }
    focusCuesShown_ = shown;
    if (focus_ != nullptr) {
        focus_->RequestRepaint();
    }
}

// Needs a focus control, as the event is sent to it unchecked. focus_ still names the old control
// while its handlers run.
void CUIManager::ClearFocus(CControlUI* sender)
{
    CControlUI* old = focus_;
    SendFocusEvent(old, kUIEventKillFocus, sender);
    RaiseNotification(old, L"killfocus");
    focus_ = nullptr;
}

void CUIManager::MoveFocus(CControlUI* control, bool focusWindow)
{
    if (focusWindow && window_ != nullptr && GetFocus() != window_ && control != focus_ && !noActivate_) {
        SetFocus(window_);
    }
    if (control == focus_) {
        return;
    }
    if (focus_ != nullptr) {
        ClearFocus(focus_);
    }
    // The old focus is already gone here, so passing null, or a control that is hidden, unusable
    // or another manager's, leaves the window without a focus control.
    if (control == nullptr || control->GetOwnerManager() != this || !control->IsShown() || !control->IsUsable()) {
        return;
    }
    focus_ = control;
    SendFocusEvent(control, kUIEventSetFocus, control);
    RaiseNotification(control, L"setfocus");
}

void CUIManager::DeferFocus(CControlUI* control)
{
    if (!noActivate_ && window_ != nullptr) {
        SetFocus(window_);
    }
    if (control == nullptr) {
        return;
    }
    if (focus_ != nullptr) {
        ClearFocus(control);
    }
    if (root_ != nullptr) {
        TabSearch search;
        search.focus = control;
        search.forward = false;
        // Parks the focus on the tab stop before the control, without a set-focus event, so that a
        // forward step arrives at the control. For C in A, B, C that is B; for A it is null, from
        // which a forward step finds A.
        focus_ = root_->LocateControl(MatchTabStop, &search, kTabSearchFlags);
        focusPending_ = true;
        root_->MarkForRelayout();
    }
}

bool CUIManager::TabToNextControl(bool forward)
{
    // A forward step is put off while a layout is due; focusPending_ records that it is still
    // owed.
    if (relayoutNeeded_ && forward) {
        focusPending_ = true;
        if (window_ != nullptr) {
            InvalidateRect(window_, nullptr, FALSE);
        }
        return true;
    }
    CControlUI* next = nullptr;
    if (root_ != nullptr) {
        TabSearch search;
        search.focus = focus_;
        search.forward = forward;
        next = root_->LocateControl(MatchTabStop, &search, kTabSearchFlags);
        if (next == nullptr) {
            if (forward) {
                TabSearch fromStart;
                next = root_->LocateControl(MatchTabStop, &fromStart, kTabSearchFlags);
            } else {
                // From the first tab stop nothing precedes the focus, so the walk ran to the end
                // and lastTabStop now holds the last one: the step wraps around.
                next = search.lastTabStop;
            }
        }
    }
    if (next == nullptr) {
        focusPending_ = false;
        return true;
    }
    MoveFocus(next, true);
    focusPending_ = false;
    return true;
}

}  // namespace SkinUI
