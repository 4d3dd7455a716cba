#include "utility/tasks/ui_task_dispatcher.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<UiTaskDispatcher*> g_instance{nullptr};

}  // namespace

bool UiTaskDispatcher::createInstance()
{
    if (g_instance.load() != nullptr) {
        return true;
    }
    auto* dispatcher = new UiTaskDispatcher();
    if (!dispatcher->createWindow()) {
        delete dispatcher;
        return false;
    }
    g_instance.store(dispatcher);
    return true;
}

UiTaskDispatcher* UiTaskDispatcher::instance()
{
    return g_instance.load();
}

bool UiTaskDispatcher::createWindow()
{
    // A message-only window of a system class: it needs no class of its own
    // and is never shown or enumerated with the top-level windows.
    window_.reset(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, nullptr, nullptr));
    if (!window_) {
        return false;
    }
    uiThreadId_ = ::GetCurrentThreadId();
    ::SetWindowLongPtrW(window_.get(), GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(&UiTaskDispatcher::windowProc));
    return true;
}

LRESULT CALLBACK UiTaskDispatcher::windowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    UiTaskDispatcher* dispatcher = instance();
    if (dispatcher != nullptr && message == kRunPostedMessage) {
        dispatcher->runPosted(reinterpret_cast<const void*>(wParam),
                              reinterpret_cast<Runable*>(lParam));
        return 0;
    }
    if (dispatcher != nullptr && message == WM_TIMER) {
        dispatcher->onTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool UiTaskDispatcher::post(const void* ownerKey, RunablePtr&& unit)
{
    if (!unit) {
        return false;
    }
    // The post and the record happen under one lock, so runPosted (which
    // takes the lock) always finds the record of a unit it receives.
    CriticalSectionLock lock(lock_);
    Runable* const posted = unit.get();
    if (!::PostMessageW(window_.get(), kRunPostedMessage, reinterpret_cast<WPARAM>(ownerKey),
                        reinterpret_cast<LPARAM>(posted))) {
        return false;
    }
    queued_[posted] = QueuedUnit{ownerKey, false, std::move(unit)};
    return true;
}

void UiTaskDispatcher::cancel(const void* ownerKey)
{
    CriticalSectionLock lock(lock_);
    for (auto& [unit, queued] : queued_) {
        if (queued.ownerKey == ownerKey) {
            queued.cancelled = true;
        }
    }
    // On the UI thread a running unit of the key is further up this very
    // stack: waiting for it would never end.
    if (::GetCurrentThreadId() == uiThreadId_) {
        return;
    }
    while (isRunningUnitOf(ownerKey)) {
        unitReturned_.wait(lock_);
    }
}

bool UiTaskDispatcher::isRunningUnitOf(const void* ownerKey) const
{
    return std::find(running_.begin(), running_.end(), ownerKey) != running_.end();
}

void UiTaskDispatcher::runPosted(const void* ownerKey, Runable* unit)
{
    RunablePtr owned;
    bool cancelled = false;
    {
        CriticalSectionLock lock(lock_);
        auto found = queued_.find(unit);
        if (found == queued_.end() || found->second.ownerKey != ownerKey) {
            return;  // not posted through us: nothing here to run or release
        }
        cancelled = found->second.cancelled;
        owned = std::move(found->second.unit);
        queued_.erase(found);
        if (!cancelled) {
            running_.push_back(ownerKey);
        }
    }
    if (cancelled) {
        return;
    }
    owned->run();
    // Released before a waiting cancel returns: the unit's own members (a
    // captured object, say) may go with what the canceller frees.
    owned.reset();
    CriticalSectionLock lock(lock_);
    running_.pop_back();
    unitReturned_.wakeAll();
}

UINT_PTR UiTaskDispatcher::setTimer(UINT periodMs, RunablePtr&& unit)
{
    if (!unit) {
        return 0;
    }
    CriticalSectionLock lock(lock_);
    // An id is drawn even when SetTimer fails, so ids are never reused.
    const UINT_PTR id = ++timerCounter_;
    if (::SetTimer(window_.get(), id, periodMs, nullptr) == 0) {
        return 0;
    }
    timers_[id] = Timer{std::move(unit), false, false};
    return id;
}

void UiTaskDispatcher::killTimer(UINT_PTR timerId)
{
    RunablePtr released;
    {
        CriticalSectionLock lock(lock_);
        auto found = timers_.find(timerId);
        if (found == timers_.end() || found->second.killed) {
            return;
        }
        ::KillTimer(window_.get(), timerId);
        if (found->second.running) {
            found->second.killed = true;  // onTimer releases it when the tick returns
            return;
        }
        released = std::move(found->second.unit);
        timers_.erase(found);
    }
}

void UiTaskDispatcher::onTimer(UINT_PTR timerId)
{
    Runable* unit = nullptr;
    {
        CriticalSectionLock lock(lock_);
        auto found = timers_.find(timerId);
        // A tick that a nested message loop delivers while the unit is still
        // running is dropped rather than run re-entrantly.
        if (found == timers_.end() || found->second.killed || found->second.running) {
            return;
        }
        found->second.running = true;
        unit = found->second.unit.get();
    }
    // The map entry keeps owning the unit: killTimer leaves a running one
    // in place for this tick to release.
    unit->run();
    RunablePtr released;
    {
        CriticalSectionLock lock(lock_);
        auto found = timers_.find(timerId);
        found->second.running = false;
        if (found->second.killed) {
            released = std::move(found->second.unit);
            timers_.erase(found);
        }
    }
}
