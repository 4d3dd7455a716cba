/*
 * Creates a hidden popup window and records the messages above WM_USER that its window procedure
 * gets. Posted messages arrive there only while the creating thread dispatches, which
 * pumpMessagesWhile does, so a test pumps first and looks at the record afterwards.
 */
#include "tests/standin/support/ipc_receiver.h"

namespace test_support {

namespace {

void dispatchQueued()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageW(&message);
    }
}

}  // namespace

IpcReceiver::IpcReceiver(const wchar_t* className) : className_(className)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &IpcReceiver::windowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className_.c_str();
    ::RegisterClassExW(&windowClass);
    window_.reset(::CreateWindowExW(0, className_.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    windowClass.hInstance, this));
}

IpcReceiver::~IpcReceiver()
{
    // The window has to go first: a class cannot be unregistered while a window of it exists.
    window_.reset();
    ::UnregisterClassW(className_.c_str(), ::GetModuleHandleW(nullptr));
}

LRESULT CALLBACK IpcReceiver::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stores the `this` passed to CreateWindowExW for later messages, then goes on to
    // DefWindowProcW, whose result lets the creation continue.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message > WM_USER) {
        if (auto* self = reinterpret_cast<IpcReceiver*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
            self->messages_.push_back({message, wParam});
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool pumpMessagesWhile(HANDLE process, const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        // Dispatching comes before the check because a dispatched message may be what makes `done`
        // true. Even a timeout of 0 gets one round of both.
        dispatchQueued();
        if (done && done()) {
            return true;
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) {
            return false;
        }
        const DWORD wait = static_cast<DWORD>(deadline - now);
        const DWORD woke = ::MsgWaitForMultipleObjects(process ? 1 : 0, &process, FALSE, wait, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            // Its posts are in our queue before its end is signalled.
            dispatchQueued();
            return true;
        }
    }
}

}  // namespace test_support
