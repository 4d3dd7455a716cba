#pragma once

#include <windows.h>

namespace SkinUI {

class CControlUI;

// The kinds of input event the manager hands to a control. The numbers are
// part of the controls' contract (subclasses switch on them).
enum UIEventType : int {
    kUIEventKeyDown = 3,
    kUIEventKeyUp = 4,
    kUIEventChar = 5,
    kUIEventSysKey = 6,
    kUIEventMouseMove = 9,  // first mouse event
    kUIEventMouseLeave = 10,
    kUIEventMouseEnter = 11,
    kUIEventMouseHover = 12,
    kUIEventButtonDown = 13,
    kUIEventButtonUp = 14,
    kUIEventRightButtonDown = 15,
    kUIEventDoubleClick = 16,
    kUIEventContextMenu = 17,
    kUIEventScrollWheel = 18,  // last mouse event; wParam 1 = towards the user
    kUIEventKillFocus = 20,
    kUIEventSetFocus = 21,
    kUIEventWindowSize = 22,
    kUIEventSetCursor = 23,
    kUIEventTimer = 24,  // wParam = the control's own timer id
};

inline bool IsMouseEvent(int type) {
    return type >= kUIEventMouseMove && type <= kUIEventScrollWheel;
}

// Bits of UIEventRecord::keyState, from the high bit of GetKeyState.
enum UIKeyState : WORD {
    kUIKeyLeftButton = 0x01,
    kUIKeyRightButton = 0x02,
    kUIKeyShift = 0x04,
    kUIKeyControl = 0x08,
    kUIKeyAlt = 0x20,
};

// One input event, as the manager hands it to CControlUI::DispatchEvent.
struct UIEventRecord {
    int type = 0;
    CControlUI* sender = nullptr;
    DWORD timestamp = 0;
    POINT mousePoint = {0, 0};  // client coordinates
    WORD character = 0;
    WORD keyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

}  // namespace SkinUI
