#pragma once

#include <windows.h>

#include "ui/core/render/gdi_scope.h"
#include "ui/core/window/window_wnd.h"

namespace SkinUI {

class CEditUI;

// The native edit window (a superclass of the system "Edit" class) that an
// edit box puts over its text while it has the focus. It owns itself: when
// it loses the focus it closes, and after its window is destroyed it
// clears its owner's pointer and deletes itself.
class CEditWnd : public CWindowWnd {
public:
    static constexpr UINT_PTR kCaretTimerId = 20;
    // The reflected WM_COMMAND and colour messages the manager hands to
    // native child controls.
    static constexpr UINT kReflectedCommand = 0x2111;
    static constexpr UINT kReflectedColorEdit = 0x2133;
    static constexpr UINT kReflectedColorStatic = 0x2138;

    CEditWnd() = default;

    const wchar_t* GetRegisteredClassName() const override;
    const wchar_t* GetSuperclassSource() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AfterWindowDestroyed(HWND window) override;

    // Creates the native edit over `owner`'s text and gives it the focus.
    void Init(CEditUI* owner);
    // Where the native edit belongs: the owner's text rectangle cut to the
    // font height and to every ancestor; empty when an ancestor hides it.
    RECT CalcPosition() const;
    // The owner is going away: nothing may reach it any more.
    void DetachOwner() { owner_ = nullptr; }

private:
    LRESULT OnTextChanged();
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnControlColor(HDC dc);
    void PaintLayeredCaret(HDC dc);
    bool IsLayered() const;

    CEditUI* owner_ = nullptr;
    ScopedBrush backBrush_;
    bool initialized_ = false;
    bool caretVisible_ = true;
};

}  // namespace SkinUI
