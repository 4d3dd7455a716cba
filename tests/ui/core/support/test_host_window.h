#pragma once

#include <windows.h>

#include <functional>

#include "ui/core/manager/ui_manager.h"

namespace testing_support {

// A real top-level window whose messages go through a CUIManager first, as a
// skinned window's do. Destroyed with the object.
class TestHostWindow {
public:
    TestHostWindow(int clientWidth, int clientHeight, bool show = true, DWORD style = WS_OVERLAPPED | WS_CAPTION);
    ~TestHostWindow();
    TestHostWindow(const TestHostWindow&) = delete;
    TestHostWindow& operator=(const TestHostWindow&) = delete;

    HWND hwnd() const { return window_; }
    SkinUI::CUIManager& manager() { return manager_; }

    // Runs the message loop (through the manager's pre-translation) until the
    // condition holds or the time is up; answers the condition.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
    void PumpFor(DWORD ms);
    // Runs the message loop until the thread has nothing left to run but
    // timers: what was posted, sent or asked to be repainted so far, and what
    // that queued in turn, has been handled (the manager invalidates at once,
    // so its repaints are on the screen).
    bool PumpUntilIdle(DWORD timeoutMs);
    // Sends WM_PAINT through a full repaint now.
    void Repaint();
    // The window's client area as the screen shows it, 0x00RRGGBB.
    DWORD ScreenPixel(int x, int y) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    SkinUI::CUIManager manager_;
    HWND window_ = nullptr;
};

}  // namespace testing_support
