/*
 * Makes a child window that fills its client area with a colour kept in the window's own user
 * data, so the static window procedure needs no pointer to the C++ object. WM_PAINT and
 * WM_PRINTCLIENT share one fill routine and differ in where the device context comes from.
 */
#include "support/solid_child_window.h"

namespace testing_support {
namespace {

constexpr wchar_t kSolidChildClassName[] = L"VantorSolidChild";

void Fill(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    const auto color = static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA));
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
}

}  // namespace

SolidChildWindow::SolidChildWindow(HWND parent, const RECT& place, COLORREF color)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &SolidChildWindow::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kSolidChildClassName;
    RegisterClassExW(&windowClass);  // fails harmlessly when already registered
    // CreateWindowExW takes a width and a height, so a place of 10,10-50,30 becomes 40 by 20 at
    // 10,10.
    window_ = CreateWindowExW(0, kSolidChildClassName, L"", WS_CHILD | WS_VISIBLE, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Until this is stored the user data is 0, which Fill would paint as black.
    SetWindowLongPtrW(window_, GWLP_USERDATA, static_cast<LONG_PTR>(color));
}

SolidChildWindow::~SolidChildWindow()
{
    // Destroying the parent destroys this window too, so the handle may already be dead here.
    if (window_ != nullptr && IsWindow(window_)) {
        DestroyWindow(window_);
    }
}

LRESULT CALLBACK SolidChildWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint validates the update region; without it WM_PAINT would keep coming back.
        HDC dc = BeginPaint(window, &paint);
        Fill(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_PRINTCLIENT) {
        Fill(window, reinterpret_cast<HDC>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace testing_support
