#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace controls_testing {

// The class id as "{...}" text, as a layout's "clsid" attribute gives it.
std::wstring ClassIdText(const CLSID& classId);

// The child windows of class "ActiveXWnd" under the window.
std::vector<HWND> ActiveXWindows(HWND parent);

}  // namespace controls_testing
