#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// "left,top-right,bottom": a rectangle as one comparable text, so a failure
// shows all four edges at once.
inline std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace testing_support
