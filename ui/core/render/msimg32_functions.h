#pragma once

#include <windows.h>

namespace SkinUI {

using AlphaBlendFunction = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using GradientFillFunction = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// AlphaBlend and GradientFill of msimg32, looked up once per process on first
// use (UI thread only, no locking). Null where the system lacks them, and
// while the fallbacks are forced.
AlphaBlendFunction ResolvedAlphaBlend();
GradientFillFunction ResolvedGradientFill();

// For tests: makes the render engine use its own replacements even where
// msimg32 has the functions, so that both paths can be checked.
void ForceMsimg32Fallbacks(bool force);

}  // namespace SkinUI
