/*
 * Maps the timers of controls to Win32 timers of the host window. Each record ties a control and
 * its own timer id to a Win32 id, and DeliverTimer goes the other way to send the control an
 * event. Stopping a timer keeps its record, marked as killed, so that starting it again reuses the
 * same Win32 id. Records are deleted by KillControlTimers for one control or by RemoveAllTimers
 * for all.
 */
#include "ui/core/manager/ui_manager.h"

#include <new>

#include "ui/core/control/control_ui.h"

namespace SkinUI {
namespace {

// Also limits the records one window can hold to 255, because killed records keep their ids too.
constexpr int kWin32IdRange = 255;

}  // namespace

UITimerRecord* CUIManager::TimerAt(int index) const
{
    return static_cast<UITimerRecord*>(timers_[index]);
}

bool CUIManager::Win32TimerIdInUse(UINT id) const
{
    for (int i = 0; i < timers_.GetSize(); ++i) {
        if (TimerAt(i)->window == window_ && TimerAt(i)->win32Id == id) {
            return true;
        }
    }
    return false;
}

bool CUIManager::StartTimer(CControlUI* control, int timerId, UINT elapseMs)
{
    for (int i = 0; i < timers_.GetSize(); ++i) {
        UITimerRecord* timer = TimerAt(i);
        if (timer->control == control && timer->window == window_ && timer->timerId == timerId) {
            // A running timer is left as it is, with its old interval; to change the interval,
            // stop it first.
            if (!timer->killed) {
                return false;
            }
            if (SetTimer(window_, timer->win32Id, elapseMs, nullptr) == 0) {
                return false;
            }
            timer->killed = false;
            return true;
        }
    }
    // The ids run through 0..254 in turn; one still held by another record
    // of this window (live or killed, which can be re-armed) is skipped, so
    // that two controls never share a Win32 timer.
    int candidate = timerIdCounter_;
    bool found = false;
    for (int attempt = 0; attempt < kWin32IdRange && !found; ++attempt) {
        // After 254 comes (254 + 1) % 255 = 0. With the counter at 4 and id 5 taken, the search
        // settles on 6.
        candidate = (candidate + 1) % kWin32IdRange;
        found = !Win32TimerIdInUse(static_cast<UINT>(candidate));
    }
    if (!found) {
        return false;
    }
    timerIdCounter_ = candidate;
    const UINT win32Id = static_cast<UINT>(candidate);
    if (SetTimer(window_, win32Id, elapseMs, nullptr) == 0) {
        return false;
    }
    auto* timer = new (std::nothrow) UITimerRecord{control, timerId, window_, win32Id, false};
    if (timer == nullptr || !timers_.PushBack(timer)) {
        // Without a record no control could receive the ticks, so the Win32 timer just started is
        // undone.
        KillTimer(window_, win32Id);
        delete timer;
        return false;
    }
    return true;
}

bool CUIManager::StopTimer(CControlUI* control, int timerId)
{
    for (int i = 0; i < timers_.GetSize(); ++i) {
        UITimerRecord* timer = TimerAt(i);
        if (timer->control == control && timer->window == window_ && timer->timerId == timerId && !timer->killed) {
            if (IsWindow(window_)) {
                KillTimer(timer->window, timer->win32Id);
            }
            // KillTimer does not remove WM_TIMER messages already queued; DeliverTimer drops them
            // because of this flag.
            timer->killed = true;
            return true;
        }
    }
    return false;
}

int CUIManager::KillControlTimers(CControlUI* control)
{
    int removed = 0;
    // Runs backwards, since removing entry i moves just the later ones, which have been handled.
    for (int i = timers_.GetSize() - 1; i >= 0; --i) {
        UITimerRecord* timer = TimerAt(i);
        if (timer->control == control && timer->window == window_) {
            if (!timer->killed) {
                KillTimer(timer->window, timer->win32Id);
            }
            delete timer;
            timers_.RemoveRange(i, 1);
            ++removed;
        }
    }
    return removed;
}

void CUIManager::RemoveAllTimers()
{
    for (int i = 0; i < timers_.GetSize(); ++i) {
        UITimerRecord* timer = TimerAt(i);
        // A record of another window is freed without touching its Win32 timer.
        if (timer->window == window_) {
            if (!timer->killed && IsWindow(window_)) {
                KillTimer(timer->window, timer->win32Id);
            }
        }
        delete timer;
    }
    timers_.Clear();
}

void CUIManager::DeliverTimer(UINT win32Id, LPARAM lParam)
{
    for (int i = 0; i < timers_.GetSize(); ++i) {
        UITimerRecord* timer = TimerAt(i);
        if (timer->window == window_ && timer->win32Id == win32Id && !timer->killed) {
            UIEventRecord event;
            event.type = kUIEventTimer;
            event.sender = timer->control;
            event.timestamp = GetTickCount();
            event.mousePoint = lastMousePoint_;
            event.keyState = ModifierKeyState();
            // The control sees the id it chose itself, not the Win32 id: a timer started as 7 and
            // given Win32 id 5 arrives as 7.
            event.wParam = static_cast<WPARAM>(timer->timerId);
            event.lParam = lParam;
            timer->control->DispatchEvent(event);
            // The handler may have stopped or deleted timers, so neither the record nor the list
            // is used after the dispatch.
            return;
        }
    }
}

}  // namespace SkinUI
