#pragma once

#include <windows.h>

namespace testing_support {

// A native child window that paints itself in one colour, on screen and
// when printed (WM_PRINTCLIENT): stands in for an edit or browser window
// inside a skinned window.
class SolidChildWindow {
public:
    SolidChildWindow(HWND parent, const RECT& place, COLORREF color);
    ~SolidChildWindow();
    SolidChildWindow(const SolidChildWindow&) = delete;
    SolidChildWindow& operator=(const SolidChildWindow&) = delete;

    HWND hwnd() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

}  // namespace testing_support
