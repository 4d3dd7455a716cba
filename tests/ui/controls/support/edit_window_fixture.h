#pragma once

#include <windows.h>

#include <string>

#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "ui/core/container/container_ui.h"

namespace testing_support {

// A real window whose root container holds the controls under test, with
// every notification logged.
class ControlsWindow {
public:
    ControlsWindow(int width, int height, SkinUI::CContainerUI* root);
    ~ControlsWindow();
    ControlsWindow(const ControlsWindow&) = delete;
    ControlsWindow& operator=(const ControlsWindow&) = delete;

    TestHostWindow& host() { return host_; }
    SkinUI::CUIManager& manager() { return host_.manager(); }
    NotificationLog& log() { return log_; }
    // Lays out and paints, then handles what that queued.
    void Settle();
    int Count(const std::wstring& type) const;

private:
    TestHostWindow host_;
    NotificationLog log_;
};

// The text of a window, whatever its length.
std::wstring WindowText(HWND window);

// Puts a Unicode text on the clipboard; false when the clipboard is busy.
bool PutOnClipboard(HWND owner, const std::wstring& text);

}  // namespace testing_support
