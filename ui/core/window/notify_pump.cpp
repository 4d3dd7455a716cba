/*
 * Matches a notification's type and sender name against static handler tables and calls the
 * handler found. Routing first tries the pumps registered under the record's virtual window name
 * and falls back to this object's own maps when none of them handles it. Those pumps are only
 * asked to dispatch, not to route, so the search goes one level deep. The variants without a name
 * argument look up the sender's name and pass it on.
 */
#include "ui/core/window/notify_pump.h"

namespace SkinUI {
namespace {

const UINotifyMapEntry kPumpEntries[] = {NotifyTableEnd()};
const UINotifyMap kPumpMap = {nullptr, kPumpEntries};

}  // namespace

const UINotifyMap* CNotifyPump::GetNotifyMapTable() const
{
    return &kPumpMap;
}

const UINotifyMapEntry* CNotifyPump::FindMapEntry(const UINotifyMapEntry* table, const UINotifyRecord& record)
{
    return FindMapEntryFor(table, record.type, NotifySenderName(record));
}

const UINotifyMapEntry* CNotifyPump::FindMapEntryFor(const UINotifyMapEntry* table, const CUIString& type,
                                                     const CUIString& senderName)
{
    const UINotifyMapEntry* anySender = nullptr;
    // No entry count is passed, so each table must close with a kNotifyTableEnd entry.
    for (const UINotifyMapEntry* entry = table; entry->handlerKind != kNotifyTableEnd; ++entry) {
        if (!(entry->type == type)) {
            continue;
        }
        // An unnamed sender equals an empty control name here, so the first such entry is returned
        // for it.
        if (entry->controlName == senderName) {
            return entry;
        }
        if (entry->controlName.IsEmptyText()) {
            // The scan goes on, because a later entry may name the sender and takes precedence.
            anySender = entry;
        }
    }
    return anySender;
}

bool CNotifyPump::DispatchThroughMaps(UINotifyRecord& record)
{
    return DispatchThroughMapsFor(record, NotifySenderName(record));
}

bool CNotifyPump::DispatchThroughMapsFor(UINotifyRecord& record, const CUIString& senderName)
{
    // The nearest map with a match wins: an entry for any sender in a derived class hides a base
    // entry that names the sender.
    for (const UINotifyMap* map = GetNotifyMapTable(); map != nullptr; map = map->baseMap) {
        const UINotifyMapEntry* entry = FindMapEntryFor(map->entries, record.type, senderName);
        if (entry == nullptr) {
            continue;
        }
        switch (entry->handlerKind) {
        case kNotifyHandlerParams:
            (this->*entry->handler.onParams)(record.wParam, record.lParam);
            return true;
        case kNotifyHandlerRecord:
            (this->*entry->handler.onRecord)(record);
            return true;
        default:
            return false;
        }
    }
    return false;
}

void CNotifyPump::RouteNotification(UINotifyRecord& record)
{
    RouteNotificationFor(record, NotifySenderName(record));
}

void CNotifyPump::RouteNotificationFor(UINotifyRecord& record, const CUIString& senderName)
{
    if (!record.virtualWindowName.IsEmptyText()) {
        for (int index = 0; index < virtualWindows_.GetSize(); ++index) {
            const wchar_t* key = virtualWindows_.KeyAt(index);
            // Keys differ by case in the map but are compared here without case, so "Main" and
            // "MAIN" can both match and the loop tries each in turn.
            if (key == nullptr || record.virtualWindowName.CompareNoCase(key) != 0) {
                continue;
            }
            // Passing false keeps the chain order, so the lookup does not disturb the indexes this
            // loop counts by.
            auto* pump = static_cast<CNotifyPump*>(virtualWindows_.Find(key, false));
            if (pump != nullptr && pump->DispatchThroughMapsFor(record, senderName)) {
                return;
            }
        }
    }
    DispatchThroughMapsFor(record, senderName);
}

bool CNotifyPump::AddVirtualWindow(const wchar_t* name, CNotifyPump* pump)
{
    return virtualWindows_.Insert(name, pump);
}

bool CNotifyPump::RemoveVirtualWindow(const wchar_t* name)
{
    return virtualWindows_.Remove(name);
}

}  // namespace SkinUI
