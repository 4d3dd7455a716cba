/*
 * Registers window classes, creates native windows and delivers their messages to the C++ object
 * bound to each. CreateAt passes the object as the creation parameter; RouteMessage stores it with
 * the window at WM_NCCREATE, looks it up for later messages and unbinds it at WM_NCDESTROY. Plain
 * classes keep the pointer in the window's user data and superclasses in a property, with a
 * separate window procedure for each. Registration has to come first, since for a superclass it
 * also sets the previous procedure that default processing calls.
 */
#include "ui/core/window/window_wnd.h"

#include "ui/core/manager/ui_manager.h"
#include "ui/core/window/ui_os_version.h"

namespace SkinUI {
namespace {

// Superclassed windows keep their object in a window property: the user data
// of a system class's window may belong to that class.
constexpr wchar_t kObjectProperty[] = L"WndX";

CWindowWnd* objectFromUserData(HWND window)
{
    return reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void objectToUserData(HWND window, CWindowWnd* object)
{
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
}

CWindowWnd* objectFromProperty(HWND window)
{
    return static_cast<CWindowWnd*>(::GetPropW(window, kObjectProperty));
}

void objectToProperty(HWND window, CWindowWnd* object)
{
    ::SetPropW(window, kObjectProperty, object);
}

// Registering again for a second window of the same class counts as success. The last error must
// be read straight after the failed registration, before another API call can replace it.
bool registeredOrAlreadyThere(ATOM atom)
{
    return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

// Lets RouteMessage serve both window procedures; read and write of one store must use the same
// place, or a bound object would never be found.
struct CWindowWnd::BindingStore {
    CWindowWnd* (*read)(HWND);
    void (*write)(HWND, CWindowWnd*);
};

const wchar_t* CWindowWnd::GetSuperclassSource() const
{
    return nullptr;
}

UINT CWindowWnd::GetClassStyleBits() const
{
    return 0;
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // previousProc_ is DefWindowProcW for a plain class and the source class's own procedure once
    // RegisterSuperclass has run.
    return ::CallWindowProcW(previousProc_, window_, message, wParam, lParam);
}

void CWindowWnd::AfterWindowDestroyed(HWND)
{
}

HWND CWindowWnd::CreateAt(HWND parent, const wchar_t* title, DWORD style, DWORD extendedStyle, int x, int y, int cx,
                          int cy, HMENU menu)
{
    const bool registered = GetSuperclassSource() != nullptr ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered) {
        return nullptr;
    }
    // The window procedure binds the handle at WM_NCCREATE. A window that is
    // destroyed while it is being created may have deleted its object in its
    // final step by the time CreateWindowExW returns, so the object is not
    // touched here.
    return ::CreateWindowExW(extendedStyle, GetRegisteredClassName(), title, style, x, y, cx, cy, parent, menu,
                             CUIManager::ModuleInstance(), this);
}

HWND CWindowWnd::CreateInRect(HWND parent, const wchar_t* title, DWORD style, DWORD extendedStyle, const RECT& rect,
                              HMENU menu)
{
    return CreateAt(parent, title, style, extendedStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, menu);
}

HWND CWindowWnd::CreateSkinWindow(HWND parent, const wchar_t* title, DWORD style, DWORD extendedStyle)
{
    // WindowImplBase answers WM_NCCALCSIZE itself, so this style does not bring a visible system
    // frame to its windows.
    if (CUIOsVersion::Instance().IsWindows11()) {
        style |= WS_THICKFRAME;
    }
    return CreateAt(parent, title, style, extendedStyle, 0, 0, 0, 0, nullptr);
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSW windowClass = {};
    windowClass.style = GetClassStyleBits();
    windowClass.lpfnWndProc = &CWindowWnd::WindowProc;
    windowClass.hInstance = CUIManager::ModuleInstance();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = GetRegisteredClassName();
    return registeredOrAlreadyThere(::RegisterClassW(&windowClass));
}

bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    // System classes are found with a null instance; the second lookup covers classes registered
    // by this module. If neither knows the name, CreateAt returns null.
    if (!::GetClassInfoExW(nullptr, GetSuperclassSource(), &windowClass) &&
        !::GetClassInfoExW(CUIManager::ModuleInstance(), GetSuperclassSource(), &windowClass)) {
        return false;
    }
    // Taken from the source class on each call, even when the superclass is already registered, so
    // every new object gets its own copy. It must be saved before the next line replaces the
    // procedure. Style, cursor and extra bytes stay those of the source class.
    previousProc_ = windowClass.lpfnWndProc;
    windowClass.lpfnWndProc = &CWindowWnd::SuperclassProc;
    windowClass.hInstance = CUIManager::ModuleInstance();
    windowClass.lpszClassName = GetRegisteredClassName();
    return registeredOrAlreadyThere(::RegisterClassExW(&windowClass));
}

LRESULT CWindowWnd::RouteMessage(const BindingStore& store, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* object = nullptr;
    if (message == WM_NCCREATE) {
        object = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (object != nullptr) {
            // Handle and object are tied together before HandleMessage sees WM_NCCREATE, so
            // handlers can already use GetHWND. Messages that arrive earlier, such as
            // WM_GETMINMAXINFO, find no object and get default processing.
            store.write(window, object);
            object->window_ = window;
        }
    } else {
        object = store.read(window);
        if (message == WM_NCDESTROY && object != nullptr) {
            // WM_NCDESTROY does not pass through HandleMessage. The previous procedure runs while
            // the binding still stands; then both links are cleared, and AfterWindowDestroyed
            // comes last because the object may delete itself there. The result is kept in a local
            // so that the object is not touched again.
            const LRESULT result = ::CallWindowProcW(object->previousProc_, window, message, wParam, lParam);
            store.write(window, nullptr);
            object->window_ = nullptr;
            object->AfterWindowDestroyed(window);
            return result;
        }
    }
    if (object == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return object->HandleMessage(message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const BindingStore kUserData = {&objectFromUserData, &objectToUserData};
    return RouteMessage(kUserData, window, message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::SuperclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const BindingStore kProperty = {&objectFromProperty, &objectToProperty};
    return RouteMessage(kProperty, window, message, wParam, lParam);
}

}  // namespace SkinUI
