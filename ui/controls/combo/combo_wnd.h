#pragma once

#include <windows.h>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/window/window_wnd.h"

namespace SkinUI {

class CComboUI;
class CComboBodyUI;

// The pop-up of an open combo box: a borderless tool window with a drop
// shadow and rounded corners whose own manager shows the combo's items in a
// scrolling body. It closes when an item is chosen, on Return or Escape, or
// when the focus leaves it, hands the items back, and deletes itself once
// its window is gone.
class CComboWnd : public CWindowWnd {
public:
    CComboWnd() = default;

    const wchar_t* GetRegisteredClassName() const override;
    const wchar_t* GetSuperclassSource() const override;
    UINT GetClassStyleBits() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AfterWindowDestroyed(HWND window) override;

    // Works out the pop-up's rectangle, creates and shows it. False, with
    // this object deleted, when no window could be made.
    bool OpenFor(CComboUI* combo);
    void EnsureItemVisible(int index);
    void Scroll(int dx, int dy);

    // The combo is going away: the window must not call it any more.
    void ForgetOwner() { combo_ = nullptr; }

    CUIManager& Manager() { return manager_; }
    CComboBodyUI* Body() const { return body_; }

private:
    void CreateBody();
    void HandBackItems();
    // Whether the focus window is this pop-up or one of its children.
    bool OwnsFocusWindow(HWND focus) const;

    CUIManager manager_;
    CComboUI* combo_ = nullptr;      // not owned
    CComboBodyUI* body_ = nullptr;   // the manager's root
    int selectedAtOpening_ = -1;
    bool scrollBarPressed_ = false;
};

}  // namespace SkinUI
