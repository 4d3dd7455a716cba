#pragma once

#include <windows.h>

namespace SkinUI {

// The filled part of a bar of `width` x `height`, relative to its top-left
// corner: from the left when horizontal, from the bottom otherwise. The value
// is expected within minimum..maximum and maximum above minimum (an empty
// rectangle otherwise). Wide ranges do not overflow.
RECT ProgressFillRect(bool horizontal, int width, int height, int minimum, int maximum, int value);

}  // namespace SkinUI
