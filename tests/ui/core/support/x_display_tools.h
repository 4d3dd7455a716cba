#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

// Runs a program of the X display's host (xdotool, import) from inside Wine
// and waits for it, calling `idle` (which should pump the test window's
// messages) while it runs. True when it ran and exited with 0 within the time.
bool RunHostTool(const std::wstring& unixPath, const std::wstring& arguments, const std::function<void()>& idle,
                 DWORD timeoutMs = 15000);

// Real pointer input through xdotool, in screen coordinates; each command
// is one xdotool command line (several chained commands allowed).
bool XdoTool(const std::wstring& commands, const std::function<void()>& idle);

// Saves the screen rectangle as a PNG (ImageMagick's import) under the given
// Unix path: evidence to look at, not an assertion.
bool SaveScreenShot(const RECT& screenRect, const std::wstring& unixPath, const std::function<void()>& idle);

// The client rectangle of a window in screen coordinates.
RECT ClientRectOnScreen(HWND window);

}  // namespace testing_support
