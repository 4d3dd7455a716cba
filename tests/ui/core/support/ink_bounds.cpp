/*
 * Examines offscreen pictures for tests: one part finds the box around whatever differs from a
 * background, the other compares two pictures pixel by pixel. Both read through OffscreenDib::Rgb,
 * so the alpha byte plays no part.
 */
#include "tests/ui/core/support/ink_bounds.h"

#include <algorithm>
#include <cstdio>

namespace testing_support {

RECT InkBounds(const OffscreenDib& dib, DWORD background, const RECT& area)
{
    RECT bounds = {0, 0, 0, 0};
    bool found = false;
    // The area is clipped to the picture, so it may reach beyond the edges; one that lies wholly
    // outside gives the zero rectangle.
    for (int y = std::max(0L, area.top); y < std::min(static_cast<LONG>(dib.height()), area.bottom); ++y) {
        for (int x = std::max(0L, area.left); x < std::min(static_cast<LONG>(dib.width()), area.right); ++x) {
            if (dib.Rgb(x, y) == (background & 0x00FFFFFF)) {
                continue;
            }
            if (!found) {
                // Right and bottom are exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}.
                bounds = RECT{x, y, x + 1, y + 1};
                found = true;
            } else {
                // Rows are scanned from the top, so the first hit has already settled the top
                // edge. The left edge can still move, as a lower row may begin further left.
                bounds.left = std::min(bounds.left, static_cast<LONG>(x));
                bounds.right = std::max(bounds.right, static_cast<LONG>(x + 1));
                bounds.bottom = std::max(bounds.bottom, static_cast<LONG>(y + 1));
            }
        }
    }
    return bounds;
}

RECT InkBounds(const OffscreenDib& dib, DWORD background)
{
    return InkBounds(dib, background, RECT{0, 0, dib.width(), dib.height()});
}

std::string FirstDifference(const OffscreenDib& actual, const OffscreenDib& expected)
{
    char text[160];
    // The sizes must agree before the loops run, because they use the coordinates of one picture
    // to read both.
    if (actual.width() != expected.width() || actual.height() != expected.height()) {
        snprintf(text, sizeof(text), "sizes differ: %dx%d against %dx%d", actual.width(), actual.height(),
                 expected.width(), expected.height());
        return text;
    }
    int differing = 0;
    std::string first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.Rgb(x, y) != expected.Rgb(x, y)) {
                // Only the first difference is described, but the scan goes on to count the rest.
                if (differing++ == 0) {
                    snprintf(text, sizeof(text), "first at (%d,%d): %06lX against %06lX", x, y,
                             static_cast<unsigned long>(actual.Rgb(x, y)),
                             static_cast<unsigned long>(expected.Rgb(x, y)));
                    first = text;
                }
            }
        }
    }
    if (differing == 0) {
        return std::string();
    }
    snprintf(text, sizeof(text), "%d pixels differ, ", differing);
    return text + first;
}

}  // namespace testing_support
