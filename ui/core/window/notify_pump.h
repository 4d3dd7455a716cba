#pragma once

#include "ui/core/types/ui_string_map.h"
#include "ui/core/window/notify_map.h"

namespace SkinUI {

// Turns a notification into a call of the handler that the static
// notification maps of the object's class (and its bases) name for it.
class CNotifyPump {
public:
    CNotifyPump() = default;
    virtual ~CNotifyPump() = default;
    CNotifyPump(const CNotifyPump&) = delete;
    CNotifyPump& operator=(const CNotifyPump&) = delete;

    virtual const UINotifyMap* GetNotifyMapTable() const;

    // An entry naming the sender wins at once; otherwise the last entry of
    // the record's type with an empty control name, or null.
    static const UINotifyMapEntry* FindMapEntry(const UINotifyMapEntry* table, const UINotifyRecord& record);
    static const UINotifyMapEntry* FindMapEntryFor(const UINotifyMapEntry* table, const CUIString& type,
                                                   const CUIString& senderName);

    // The first map, from the class's own to its bases, with an entry decides.
    bool DispatchThroughMaps(UINotifyRecord& record);
    bool DispatchThroughMapsFor(UINotifyRecord& record, const CUIString& senderName);
    // The virtual window the record names first, then this object's maps.
    void RouteNotification(UINotifyRecord& record);
    void RouteNotificationFor(UINotifyRecord& record, const CUIString& senderName);

    // Pumps of virtual windows are not owned; false when the name is taken.
    bool AddVirtualWindow(const wchar_t* name, CNotifyPump* pump);
    bool RemoveVirtualWindow(const wchar_t* name);

private:
    CUIStringMap virtualWindows_{CUIStringMap::kDefaultBuckets};
};

// The sender control's name, empty without a sender.
CUIString NotifySenderName(const UINotifyRecord& record);

}  // namespace SkinUI
