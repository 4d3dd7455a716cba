#pragma once

#include <windows.h>

#include <string>

namespace controls_testing {

// Where the galleries put their window on the screen.
constexpr int kGalleryLeft = 100;
constexpr int kGalleryTop = 60;

// Something of the real input under Wine cuts this process's standard output
// while its error output stays: sends the standard output there too.
void ReportOnErrorOutput();

// Puts the gallery window at its place in front and waits until the X
// server shows it.
void ShowGallery(HWND window);

// The screen point at (dx, dy) inside the client rectangle `r`; a negative
// offset takes the middle on that axis.
POINT ScreenPointIn(HWND window, const RECT& r, int dx = -1, int dy = -1);

// The client pixel's colour as 0xRRGGBB, read from the window's screen DC.
DWORD ClientPixel(HWND window, int x, int y);

// Saves the window's client area as the screenshot `name`.
bool CaptureClient(HWND window, const std::string& name);

}  // namespace controls_testing
