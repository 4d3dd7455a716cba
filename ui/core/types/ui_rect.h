#pragma once

#include <windows.h>

namespace SkinUI {

// A Win32 RECT with the few operations the framework asks of it.
class CUIRect : public RECT {
public:
    CUIRect();
    CUIRect(int leftEdge, int topEdge, int rightEdge, int bottomEdge);
    CUIRect(const RECT& rect);

    int Width() const;
    int Height() const;
    void MoveBy(int dx, int dy);
    // Keeps the size.
    void MoveToOrigin();
    // The smaller left and top and the larger right and bottom of the two;
    // empty rectangles count like any other.
    void Join(const RECT& other);
};

// A Win32 SIZE.
class CUISize : public SIZE {
public:
    CUISize(int width = 0, int height = 0);
};

}  // namespace SkinUI
