/*
 * Helpers for tests that look for hosted ActiveX controls by class id or window.
 */
#include "support/activex_windows.h"

#include <objbase.h>

namespace controls_testing {

std::wstring ClassIdText(const CLSID& classId)
{
    wchar_t text[64] = {};
    StringFromGUID2(classId, text, 64);
    return text;
}

std::vector<HWND> ActiveXWindows(HWND parent)
{
    std::vector<HWND> found;
    // Visits direct children, not deeper descendants; a window without children gives an empty
    // list.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name) == L"ActiveXWnd") {
            found.push_back(child);
        }
    }
    return found;
}

}  // namespace controls_testing
