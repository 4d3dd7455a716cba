/*
 * Hosts a root container in a real window, logs its notifications, and moves text through Win32
 * windows and the clipboard. The constructor attaches the root before the log, then settles the
 * first layout.
 */
#include "support/edit_window_fixture.h"

#include <cstring>

#include "support/hang_guard.h"

namespace testing_support {

ControlsWindow::ControlsWindow(int width, int height, SkinUI::CContainerUI* root) : host_(width, height)
{
    host_.manager().AttachRoot(root);
    host_.manager().AddNotifier(&log_);
    Settle();
}

// The log is declared after the host and dies first, so the manager must drop its pointer here.
ControlsWindow::~ControlsWindow() { host_.manager().RemoveNotifier(&log_); }

void ControlsWindow::Settle()
{
    // The second round paints what the messages of the first one changed.
    for (int i = 0; i < 2; ++i) {
        host_.Repaint();
        host_.PumpUntilIdle(kEventHangGuardMs);
    }
}

int ControlsWindow::Count(const std::wstring& type) const
{
    int count = 0;
    for (const auto& entry : log_.entries) {
        count += entry.type == type ? 1 : 0;
    }
    return count;
}

std::wstring WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    // One extra character holds the terminator, which the resize then drops.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

bool PutOnClipboard(HWND owner, const std::wstring& text)
{
    if (!OpenClipboard(owner)) {
        return false;
    }
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool placed = false;
    if (memory != nullptr) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        // After a successful call the system owns the memory; it is freed here only on failure.
        if (!placed) {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
    return placed;
}

}  // namespace testing_support
