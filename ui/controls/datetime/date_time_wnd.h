#pragma once

#include <windows.h>

#include "ui/core/window/window_wnd.h"

namespace SkinUI {

class CDateTimeUI;

// The native date picker (a superclass of "SysDateTimePick32") a date control
// puts over itself while focused. It owns itself: it closes when it loses the
// focus, and once its window is gone it clears its owner's pointer and
// deletes itself.
class CDateTimeWnd : public CWindowWnd {
public:
    CDateTimeWnd() = default;

    const wchar_t* GetRegisteredClassName() const override;
    const wchar_t* GetSuperclassSource() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AfterWindowDestroyed(HWND window) override;

    // Creates the picker over `owner` (once) with the owner's date, shows it
    // and gives it the focus. False when no native picker can be made; the
    // object has then deleted itself and cleared the owner's pointer.
    bool Init(CDateTimeUI* owner);
    // The owner's position cut to every ancestor's content; empty when an
    // ancestor is hidden or cuts it away.
    RECT CalcPosition() const;
    // The owner is going away: nothing may reach it any more.
    void DetachOwner() { owner_ = nullptr; }

private:
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    // The key ended the choice: the owner's text update becomes `update`,
    // the text is refreshed and the picker closes.
    void EndWithKey(int update);

    CDateTimeUI* owner_ = nullptr;
    bool initialized_ = false;
};

}  // namespace SkinUI
