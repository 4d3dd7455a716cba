#pragma once

#include <windows.h>

#include <ostream>

// In the global namespace, where RECT is, so that GoogleTest's printing finds
// it and a failed comparison shows the corners.
inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace testing_support {

// For EXPECT_PRED2: equal corners.
inline bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

}  // namespace testing_support
