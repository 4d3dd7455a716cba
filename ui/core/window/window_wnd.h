#pragma once

#include <windows.h>

namespace SkinUI {

// Binds one native window to one object: registers the window class (or a
// superclass of an existing class) on demand, creates the window with the
// object as creation parameter and routes every message of the window to
// HandleMessage. The object never destroys its window itself; closing goes
// through WM_CLOSE (PostClose).
class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    virtual const wchar_t* GetRegisteredClassName() const = 0;
    // Null: a plain class. A name: the existing class to superclass.
    virtual const wchar_t* GetSuperclassSource() const;
    virtual UINT GetClassStyleBits() const;
    // Default processing through the previous window procedure.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The last call for a window, after WM_NCDESTROY and with the handle
    // cleared; an object may delete itself here.
    virtual void AfterWindowDestroyed(HWND window);

    HWND GetHWND() const { return window_; }
    WNDPROC PreviousWindowProc() const { return previousProc_; }

    HWND CreateAt(HWND parent, const wchar_t* title, DWORD style, DWORD extendedStyle, int x, int y, int cx, int cy,
                  HMENU menu = nullptr);
    HWND CreateInRect(HWND parent, const wchar_t* title, DWORD style, DWORD extendedStyle, const RECT& rect,
                      HMENU menu = nullptr);
    // Skinned windows start at 0,0 with no size and take it from their layout.
    HWND CreateSkinWindow(HWND parent, const wchar_t* title, DWORD style, DWORD extendedStyle);

    BOOL ShowOrHide(bool show = true, bool takeFocus = true);
    void CenterOnOwner();
    BOOL PostClose(UINT returnCode = IDOK);
    BOOL PostToWindow(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendToWindow(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetWindowSizeScaled(int cx, int cy);
    void SetIconFromResource(UINT iconId);

    bool RegisterWindowClass();
    bool RegisterSuperclass();

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SuperclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct BindingStore;
    static LRESULT RouteMessage(const BindingStore& store, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    WNDPROC previousProc_ = ::DefWindowProcW;
};

}  // namespace SkinUI
