#pragma once

#include <windows.h>

namespace utility::usystem {

// Raises a window above the others, as when a second start of the installer
// shows the running one: a minimised window is restored first; a topmost one
// is only shown; any other is activated and made topmost and at once
// non-topmost again, so that it ends on top without staying there.
void bringWindowToFront(HWND window);

}  // namespace utility::usystem
