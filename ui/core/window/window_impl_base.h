#pragma once

#include <windows.h>

#include "ui/core/builder/dialog_builder_callback.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/manager/ui_notify.h"
#include "ui/core/window/notify_pump.h"
#include "ui/core/window/window_wnd.h"

namespace SkinUI {

class CUIOsVersion;

// Base of every skinned top-level window: a borderless native window whose
// whole surface its own manager paints from the control tree that the layout
// builder makes out of the window's layout file on WM_CREATE. It gives the
// window dragging by its caption band, sizing borders, maximising to the work
// area, rounded corners and a minimum size, closes on Escape, routes the
// tree's notifications through the window's notification map and reacts to
// the standard window buttons by name ("closebtn", "minbtn", "maxbtn",
// "restorebtn").
class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    // The exit code the message loop ends with when the layout cannot be built.
    static constexpr int kLayoutFailureExitCode = 1;

    WindowImplBase();
    ~WindowImplBase() override;

    // ---- CWindowWnd ----
    const wchar_t* GetRegisteredClassName() const override = 0;
    const wchar_t* GetSuperclassSource() const override;
    UINT GetClassStyleBits() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AfterWindowDestroyed(HWND window) override;

    // ---- What a skinned window provides or overrides ----
    virtual void InitWindow();
    virtual void HandleButtonClick(UINotifyRecord& record);
    virtual const wchar_t* GetLayoutFolder() const = 0;
    virtual const wchar_t* GetLayoutFileName() const = 0;
    virtual LRESULT HandleDefaultKey(UINT key);
    virtual LRESULT HandleClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleNcActivate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleNcCalcSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleNcPaint(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleMouseHover(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleChar(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleCreate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleKillFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT HandleOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LONG GetStyleWithoutCaption() const;

    // ---- CNotifyPump, INotifyUI, IMessageFilterUI, IDialogBuilderCallback ----
    const UINotifyMap* GetNotifyMapTable() const override;
    void ReceiveNotification(UINotifyRecord& record) override;
    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    CControlUI* CreateControl(const wchar_t* tag) override;

    CUIManager& Manager() { return manager_; }

    // The Windows 11 test the window asks; the process's own unless a test
    // hands in another.
    void SetOsVersion(CUIOsVersion& version) { osVersion_ = &version; }

protected:
    static LRESULT DeclineMessage(bool& handled);

    CUIManager manager_;

private:
    // Shows the layout error; the caller then fails the window's creation.
    void ReportLayoutFailure(const wchar_t* location, const wchar_t* message);
    void RemoveShadowMarginOnWindows11();
    void SwapMaximizeButtons(bool wasMaximized);
    bool IsWindowMaximized() const;
    bool IsWindowMinimized() const;

    CUIOsVersion* osVersion_;
};

}  // namespace SkinUI
