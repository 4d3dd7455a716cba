#pragma once

#include <windows.h>

namespace testing_support {

// Opaque colours as the render engine's pixels hold them (0xAARRGGBB).
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;

}  // namespace testing_support
