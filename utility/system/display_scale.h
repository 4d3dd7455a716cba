#pragma once

#include <windows.h>

// The display scale the skinned windows are drawn at.
namespace utility::usystem {

// Effective dpi of the monitor nearest to window, from Shcore's
// GetDpiForMonitor. Both outputs are written only when the call succeeds; they
// stay untouched where Shcore or the function is missing (before Windows 8.1).
void getMonitorDpi(HWND window, UINT& dpiX, UINT& dpiY);

// The scale for a primary screen of screenHeight pixels whose monitor has
// horizontal dpi dpiX (0 when unknown): only 1.0, 1.5 and 2.0 occur.
float dpiScaleFor(int screenHeight, UINT dpiX);

// dpiScaleFor the primary screen's height and window's monitor.
float getDpiScale(HWND window);

}  // namespace utility::usystem
