/*
 * Carries notifications from controls to listeners, either at once or through a queue, and
 * disposes of controls whose deletion was put off. A synchronous notification goes straight to
 * NotifyListeners; an asynchronous one is copied to the heap, queued and announced by a posted
 * window message. DeliverQueuedNotifications empties the queue and then the cleanup list, which
 * shares the same message.
 */
#include "ui/core/manager/ui_manager.h"

#include <new>

#include "ui/core/control/control_ui.h"

namespace SkinUI {

void CUIManager::RaiseNotification(CControlUI* control, const wchar_t* type, WPARAM wParam, LPARAM lParam,
                                   bool asynchronous, bool)
{
    UINotifyRecord notification;
    notification.type = type;
    notification.sender = control;
    notification.wParam = wParam;
    notification.lParam = lParam;
    DeliverNotification(notification, asynchronous);
}

void CUIManager::DeliverNotification(UINotifyRecord& notification, bool asynchronous)
{
    notification.mousePoint = lastMousePoint_;
    notification.timestamp = GetTickCount();
    if (virtualWindowsUsed_ && notification.sender != nullptr) {
        notification.virtualWindowName = notification.sender->GetVirtualWindowName();
    }
    if (!asynchronous) {
        NotifyListeners(notification);
        return;
    }
    // The caller's record may live on its stack, as in RaiseNotification, so a queued notification
    // needs a heap copy that outlasts the call.
    auto* queued = new (std::nothrow) UINotifyRecord;
    if (queued == nullptr) {
        return;
    }
    queued->type = notification.type;
    queued->sender = notification.sender;
    queued->wParam = notification.wParam;
    queued->lParam = notification.lParam;
    queued->mousePoint = notification.mousePoint;
    queued->timestamp = notification.timestamp;
    if (!asyncNotifications_.PushBack(queued)) {
        delete queued;
        return;
    }
    PostAsyncNotifyMessage();
}

void CUIManager::NotifyListeners(UINotifyRecord& notification)
{
    // The sender's own handlers run before the general notifiers. Both get the same record by
    // reference, so a change made by one is seen by the next.
    if (notification.sender != nullptr && notification.sender->OnNotify.HasAny()) {
        notification.sender->OnNotify.InvokeAll(&notification);
    }
    for (int i = 0; i < notifiers_.GetSize(); ++i) {
        static_cast<INotifyUI*>(notifiers_[i])->ReceiveNotification(notification);
    }
}

void CUIManager::DeliverQueuedNotifications()
{
    // Reset before delivery, so that work queued by a listener can post a new message; left set,
    // it would block further posts.
    asyncNotifyPosted_ = false;
    // Notifications raised while delivering join the queue and go out in
    // this same pass.
    while (!asyncNotifications_.IsEmptyList()) {
        auto* queued = static_cast<UINotifyRecord*>(asyncNotifications_[0]);
        // Taken off the queue before delivery, so a listener that re-enters this method does not
        // deliver or delete the same record again.
        asyncNotifications_.RemoveRange(0, 1);
        NotifyListeners(*queued);
        delete queued;
    }
    DisposeDelayedCleanup();
}

void CUIManager::FreeQueuedNotifications()
{
    for (int i = 0; i < asyncNotifications_.GetSize(); ++i) {
        delete static_cast<UINotifyRecord*>(asyncNotifications_[i]);
    }
    asyncNotifications_.Clear();
}

void CUIManager::DisposeDelayedCleanup()
{
    // Disposing can queue more controls; take the list first.
    while (!delayedCleanup_.IsEmptyList()) {
        auto* control = static_cast<CControlUI*>(delayedCleanup_[0]);
        delayedCleanup_.RemoveRange(0, 1);
        control->Dispose();
    }
}

void CUIManager::SetVirtualWindowsUsed(bool used) { virtualWindowsUsed_ = used; }

bool CUIManager::AddNotifier(INotifyUI* notifier)
{
    return notifier != nullptr && notifiers_.PushBack(notifier);
}

bool CUIManager::RemoveNotifier(INotifyUI* notifier)
{
    const int index = notifiers_.FindItem(notifier);
    return index >= 0 && notifiers_.RemoveRange(index, 1);
}

void CUIManager::AddDelayedCleanup(CControlUI* control)
{
    if (control == nullptr) {
        return;
    }
    // The parent link is passed as null because the control now waits in the cleanup list on its
    // own.
    control->AttachManager(this, nullptr, false);
    delayedCleanup_.PushBack(control);
    PostAsyncNotifyMessage();
}

void CUIManager::PostAsyncNotifyMessage()
{
    if (asyncNotifyPosted_) {
        return;
    }
    // One message serves everything queued until it is handled. If posting fails the flag stays
    // false, and the next call tries again.
    asyncNotifyPosted_ = PostMessageW(window_, kAsyncNotifyMessage, 0, 0) != FALSE;
}

}  // namespace SkinUI
