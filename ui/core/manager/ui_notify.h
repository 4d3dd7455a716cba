#pragma once

#include <windows.h>

#include "ui/core/types/ui_string.h"

namespace SkinUI {

class CControlUI;

// A named notification a control raises ("click", "selectchanged", ...).
// The two parameters are pointer-sized: a "menu" notification carries a
// control pointer in lParam.
struct UINotifyRecord {
    CUIString type;
    CUIString virtualWindowName;  // empty unless the manager stamps it
    CControlUI* sender = nullptr;
    DWORD timestamp = 0;
    POINT mousePoint = {0, 0};  // the manager's last mouse point
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A notification listener (windows listen through their message maps).
class INotifyUI {
public:
    virtual void ReceiveNotification(UINotifyRecord& notification) = 0;

protected:
    ~INotifyUI() = default;
};

// A window-message filter; one that sets handled ends the message's
// processing with the value it returns.
class IMessageFilterUI {
public:
    virtual LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

// A keyboard accelerator translator; S_OK (0) means the message was consumed.
class ITranslateAccelerator {
public:
    virtual LRESULT TranslateKeyMessage(MSG* message) = 0;

protected:
    ~ITranslateAccelerator() = default;
};

}  // namespace SkinUI
