#pragma once

#include <windows.h>

#include "ui/core/manager/ui_notify.h"
#include "ui/core/types/ui_string.h"

#include <cstdint>

namespace SkinUI {

class CNotifyPump;

using UINotifyHandler = void (CNotifyPump::*)(UINotifyRecord&);
using UINotifyParamsHandler = void (CNotifyPump::*)(WPARAM, LPARAM);

// A handler of a pump class; the entry's kind says which member is set.
union UINotifyHandlerPointer {
    UINotifyHandler onRecord;
    UINotifyParamsHandler onParams;
};

enum UINotifyHandlerKind : std::uint32_t {
    kNotifyTableEnd = 0,
    kNotifyHandlerParams = 1,  // handler(record wParam, record lParam)
    kNotifyHandlerRecord = 2,  // handler(record)
};

struct UINotifyMapEntry {
    CUIString type;
    CUIString controlName;  // empty: any sender of this type
    std::uint32_t handlerKind;
    UINotifyHandlerPointer handler;
};

// One per class that handles notifications, with its base class's map behind it.
struct UINotifyMap {
    const UINotifyMap* baseMap;
    const UINotifyMapEntry* entries;
};

template <class Pump>
UINotifyMapEntry NotifyEntryForRecord(const wchar_t* type, const wchar_t* controlName,
                                      void (Pump::*handler)(UINotifyRecord&))
{
    UINotifyHandlerPointer pointer = {};
    pointer.onRecord = static_cast<UINotifyHandler>(handler);
    return {CUIString(type), CUIString(controlName), kNotifyHandlerRecord, pointer};
}

template <class Pump>
UINotifyMapEntry NotifyEntryForParams(const wchar_t* type, const wchar_t* controlName,
                                      void (Pump::*handler)(WPARAM, LPARAM))
{
    UINotifyHandlerPointer pointer = {};
    pointer.onParams = static_cast<UINotifyParamsHandler>(handler);
    return {CUIString(type), CUIString(controlName), kNotifyHandlerParams, pointer};
}

inline UINotifyMapEntry NotifyTableEnd()
{
    return {CUIString(), CUIString(), kNotifyTableEnd, {}};
}

}  // namespace SkinUI
