#include "ui/controls/progress/progress_fill.h"

namespace SkinUI {

RECT ProgressFillRect(bool horizontal, int width, int height, int minimum, int maximum, int value)
{
    // 64-bit products: a size times a range of a few hundred million already
    // exceeds an int.
    const long long span = static_cast<long long>(maximum) - minimum;
    if (span <= 0) {
        return horizontal ? RECT{0, 0, 0, height} : RECT{0, height, width, height};
    }
    if (horizontal) {
        const long long filled = static_cast<long long>(width) * (static_cast<long long>(value) - minimum) / span;
        return RECT{0, 0, static_cast<LONG>(filled), height};
    }
    const long long top = (static_cast<long long>(maximum) - value) * height / span;
    return RECT{0, static_cast<LONG>(top), width, height};
}

}  // namespace SkinUI
