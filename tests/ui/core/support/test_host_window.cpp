/*
 * Puts a CUIManager behind a real window and runs the message loop for tests. The constructor
 * hands `this` to window creation, and the window procedure keeps it in the user data, binds the
 * manager at WM_CREATE and falls back to DefWindowProcW for what the manager does not handle. The
 * waiting methods all go through PumpUntil, which handles messages for the whole calling thread,
 * so they belong on the thread that created the window.
 */
#include "support/test_host_window.h"

#include "support/queue_idle.h"

namespace testing_support {
namespace {

constexpr wchar_t kClassName[] = L"VantorUiCoreTestHost";

}  // namespace

TestHostWindow::TestHostWindow(int clientWidth, int clientHeight, bool show, DWORD style)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &TestHostWindow::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);  // fails harmlessly when already registered

    RECT frame = {0, 0, clientWidth, clientHeight};
    // The frame moves left and top below zero, so the outer size is right minus left and bottom
    // minus top.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    window_ = CreateWindowExW(0, kClassName, L"ui core test", style, 40, 40,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (window_ != nullptr && show) {
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
    }
}

TestHostWindow::~TestHostWindow()
{
    // DestroyWindow calls WindowProc before it returns, and manager_ is still alive then, because
    // members are destroyed after this body.
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

LRESULT CALLBACK TestHostWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestHostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and take the
    // default handling.
    if (self != nullptr) {
        if (message == WM_CREATE) {
            // Binding comes first, so the manager already has its window when it is offered
            // WM_CREATE itself.
            self->manager_.BindWindow(window, L"test");
        }
        LRESULT result = 0;
        if (self->manager_.HandleWindowMessage(message, wParam, lParam, result)) {
            return result;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool TestHostWindow::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction survives the wrap of the tick count: a start of 0xFFFFFFF0 and a
        // current 0x10 give 32 ms.
        if (GetTickCount() - start > timeoutMs) {
            return done();
        }
        MSG message;
        // Timers keep the queue busy: look at the clock between messages.
        while (GetTickCount() - start <= timeoutMs && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!SkinUI::CUIManager::PreTranslateMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (!done()) {
            // New messages end the wait early. The 10 ms limit is for conditions that no message
            // announces, such as a file that appears.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

void TestHostWindow::PumpFor(DWORD ms)
{
    // The condition never holds, so messages are handled until the time is up.
    PumpUntil([] { return false; }, ms);
}

bool TestHostWindow::PumpUntilIdle(DWORD timeoutMs)
{
    return PumpUntil(QueueIdle, timeoutMs);
}

void TestHostWindow::Repaint()
{
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

DWORD TestHostWindow::ScreenPixel(int x, int y) const
{
    HDC dc = GetDC(window_);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    // COLORREF keeps red in the lowest byte: pure red, 0x000000FF, becomes 0x00FF0000.
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

}  // namespace testing_support
