/*
 * Supplies controls and observers that record what the user interface code does with them.
 * ProbeControl notes each event type and passes the event on, while ProbeContainer carries
 * attachment, search, painting and disposal through to its children. A child given to Add is
 * disposed by the container's destructor, so the caller must not dispose it as well.
 */
#include "support/probe_control.h"

namespace testing_support {

void ProbeControl::HandleEvent(SkinUI::UIEventRecord& event)
{
    // Noted before the base class acts, so events that its handling raises on this control are
    // listed after the one that caused them.
    handledEvents.push_back(event.type);
    CControlUI::HandleEvent(event);
}

ProbeContainer::~ProbeContainer()
{
    for (SkinUI::CControlUI* child : children) {
        child->Dispose();
    }
}

void ProbeContainer::Add(SkinUI::CControlUI* child)
{
    children.push_back(child);
    // Without a manager yet, the child gets only its parent and no initialization; AttachManager
    // passes the manager on later. InputWindow fills its root this way.
    child->AttachManager(GetOwnerManager(), this, GetOwnerManager() != nullptr);
}

void ProbeContainer::AttachManager(SkinUI::CUIManager* manager, SkinUI::CControlUI* parent, bool initialize)
{
    for (SkinUI::CControlUI* child : children) {
        child->AttachManager(manager, this, initialize);
    }
    ProbeControl::AttachManager(manager, parent, initialize);
}

SkinUI::CControlUI* ProbeContainer::LocateControl(SkinUI::UIControlVisitor visitor, void* data, UINT flags)
{
    using Manager = SkinUI::CUIManager;
    // This test and the next two cut off the whole subtree: when the container fails one, its
    // children are not asked either.
    if ((flags & Manager::kLocateShownOnly) != 0 && !IsShown()) {
        return nullptr;
    }
    if ((flags & Manager::kLocateEnabledOnly) != 0 && !IsUsable()) {
        return nullptr;
    }
    // With this flag, data must point to a POINT. The right and bottom edges do not count as
    // inside.
    if ((flags & Manager::kLocateHitTest) != 0 && !PtInRect(&GetBounds(), *static_cast<POINT*>(data))) {
        return nullptr;
    }
    // The container itself is tried either here or after its children, never both.
    if ((flags & Manager::kLocateSelfFirst) != 0) {
        if (SkinUI::CControlUI* found = ProbeControl::LocateControl(visitor, data, flags)) {
            return found;
        }
    }
    const bool backwards = (flags & Manager::kLocateLastChildFirst) != 0;
    const int count = static_cast<int>(children.size());
    for (int i = 0; i < count; ++i) {
        // Going backwards, three children are asked in the order 2, 1, 0. PaintWithin paints them
        // forwards, so where they overlap the topmost is found first.
        SkinUI::CControlUI* child = children[backwards ? count - 1 - i : i];
        if (SkinUI::CControlUI* found = child->LocateControl(visitor, data, flags)) {
            return found;
        }
    }
    if ((flags & Manager::kLocateSelfFirst) == 0) {
        return ProbeControl::LocateControl(visitor, data, flags);
    }
    return nullptr;
}

bool ProbeContainer::PaintWithin(HDC dc, const RECT& dirty, SkinUI::CControlUI* stopControl)
{
    if (!ProbeControl::PaintWithin(dc, dirty, stopControl)) {
        return false;
    }
    for (SkinUI::CControlUI* child : children) {
        // A hidden child is passed over; false from a shown one ends the painting at once and is
        // handed up to the caller.
        if (child->IsShown() && !child->PaintWithin(dc, dirty, stopControl)) {
            return false;
        }
    }
    return true;
}

void DestroyWatch::Watch(SkinUI::CControlUI* control)
{
    control->OnDestroy.Add(SkinUI::CDelegate<DestroyWatch, DestroyWatch>(this, &DestroyWatch::OnDestroyed));
}

bool DestroyWatch::OnDestroyed(void*)
{
    ++destroyed;
    return true;
}

void NotificationLog::ReceiveNotification(SkinUI::UINotifyRecord& notification)
{
    // The texts are copied into the entry, but sender remains a plain pointer, to be followed only
    // while that control lives.
    entries.push_back(Entry{notification.type.GetData(), notification.sender, notification.wParam,
                            notification.lParam, notification.virtualWindowName.GetData()});
}

std::vector<std::wstring> NotificationLog::Types() const
{
    std::vector<std::wstring> types;
    for (const Entry& entry : entries) {
        types.push_back(entry.type);
    }
    return types;
}

}  // namespace testing_support
