#include "utility/system/window_ipc.h"

#include "utility/log/log.h"

namespace utility {

namespace {

// The installer's messages all lie above WM_USER; WM_USER itself is not one.
bool isIpcMessage(UINT message)
{
    return message > WM_USER || message == WM_COPYDATA;
}

HINSTANCE thisModule()
{
    // The module holding this code, which owns the class it registers (the
    // executable today; a DLL would need its own instance).
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&WindowIPC::windowProc), &module);
    return module;
}

const wchar_t* textOrNull(const std::wstring& text)
{
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace

WindowIPC::~WindowIPC()
{
    releaseOwnWindow();
}

void WindowIPC::releaseOwnWindow()
{
    // The window points back at this object: it must not outlive it, nor be
    // left behind when the object takes another window.
    if (ownsWindow_ && window_ != nullptr) {
        ::DestroyWindow(window_);
    }
    window_ = nullptr;
    ownsWindow_ = false;
    handler_ = nullptr;
}

bool WindowIPC::create(const std::wstring& className, IWindowIPCHandle* handler)
{
    releaseOwnWindow();
    const HINSTANCE instance = thisModule();
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &WindowIPC::windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className.c_str();
    // A second receiver of the same class finds it registered already.
    ::RegisterClassExW(&windowClass);

    const HWND window = ::CreateWindowExW(0, className.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          instance, this);
    if (window == nullptr) {
        return false;
    }
    // WM_NCCREATE stored the window already; both say the same.
    window_ = window;
    ownsWindow_ = true;
    handler_ = handler;
    return true;
}

bool WindowIPC::open(const std::wstring& className, const std::wstring& windowName)
{
    releaseOwnWindow();
    // FindWindowExW leaves the last error alone when it simply finds nothing,
    // and a stale error must not be reported as this call's.
    ::SetLastError(ERROR_SUCCESS);
    window_ = ::FindWindowExW(nullptr, nullptr, textOrNull(className), textOrNull(windowName));
    if (window_ == nullptr) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
            WRITE_LOG(L"className:%s, windowName:%s, error:%d", className.c_str(), windowName.c_str(),
                      static_cast<int>(error));
        }
        return false;
    }
    return true;
}

bool WindowIPC::openClass(const std::wstring& className)
{
    return open(className, std::wstring());
}

bool WindowIPC::post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window_ == nullptr) {
        return false;
    }
    return ::PostMessageW(window_, message, wParam, lParam) != FALSE;
}

LRESULT WindowIPC::dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handler_ != nullptr) {
        handler_->onHandleWindowIPC(message, wParam, lParam);
    }
    return 0;
}

LRESULT CALLBACK WindowIPC::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<WindowIPC*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    if (isIpcMessage(message)) {
        auto* self = reinterpret_cast<WindowIPC*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && self->window_ == window) {
            self->dispatchMessage(message, wParam, lParam);
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // Destroyed from outside (or by the owner): the object no longer has a window.
        auto* self = reinterpret_cast<WindowIPC*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (self != nullptr && self->window_ == window) {
            self->window_ = nullptr;
            self->ownsWindow_ = false;
        }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace utility
