#pragma once

#include <windows.h>

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

// A layered window is drawn on this timer, not on WM_PAINT. It runs only
// while a change waits to be shown: armed when the first change arrives (or
// the window is shown or restored with one waiting), rested once nothing is
// left or the window cannot show it, so an unchanging window costs nothing.
constexpr UINT kLayeredRepaintDelayMs = 10;

inline void ArmLayeredRepaint(HWND window)
{
    ::SetTimer(window, CUIManager::kLayeredRepaintTimerId, kLayeredRepaintDelayMs, nullptr);
}

inline void RestLayeredRepaint(HWND window) { ::KillTimer(window, CUIManager::kLayeredRepaintTimerId); }

}  // namespace SkinUI
