/*
 * Places a test window on the real screen, turns client positions into screen points for input,
 * and reads back pixels or screenshots. ShowGallery comes first, since input and screen reads need
 * a visible window.
 */
#include "support/gallery_window.h"

#include <io.h>

#include <cstdio>

#include "support/hang_guard.h"
#include "support/x_input.h"
#include "support/x_session.h"

namespace controls_testing {

void ReportOnErrorOutput()
{
    // Text already buffered goes to the old target before the descriptor is replaced.
    fflush(stdout);
    _dup2(_fileno(stderr), _fileno(stdout));
}

void ShowGallery(HWND window)
{
    SetWindowPos(window, HWND_TOP, kGalleryLeft, kGalleryTop, 0, 0, SWP_NOSIZE);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    // Real input reaches the window only once the X server shows it.
    testing_support::MessagePump pump;
    testing_support::WaitUntilXViewable(window, pump, testing_support::kEventHangGuardMs);
}

POINT ScreenPointIn(HWND window, const RECT& r, int dx, int dy)
{
    // With r = {10, 20, 110, 60}, dx = -1 and dy = 5 the client point is (60, 25).
    POINT p = {dx < 0 ? (r.left + r.right) / 2 : r.left + dx, dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy};
    ClientToScreen(window, &p);
    return p;
}

DWORD ClientPixel(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    // COLORREF keeps red in the low byte, so red and blue trade places.
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

bool CaptureClient(HWND window, const std::string& name)
{
    RECT client = {};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return XInput::Capture(client, name);
}

}  // namespace controls_testing
