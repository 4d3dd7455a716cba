#pragma once

#include <windows.h>

#include <string>

#include "tests/ui/core/support/offscreen_dib.h"

namespace testing_support {

// The smallest rectangle holding every pixel of `area` whose RGB differs from
// the background; empty (all zero) when there is none.
RECT InkBounds(const OffscreenDib& dib, DWORD background, const RECT& area);
RECT InkBounds(const OffscreenDib& dib, DWORD background);

// Empty when both pictures have the same size and RGB everywhere; otherwise
// where they first differ, for a failure message.
std::string FirstDifference(const OffscreenDib& actual, const OffscreenDib& expected);

}  // namespace testing_support
