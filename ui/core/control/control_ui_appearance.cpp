/*
 * Stores the colours and border settings of a control and asks for a repaint, without marking any
 * layout. The colour setters go through StoreChanged and repaint only on a real change, while the
 * border setters repaint on each call.
 */
#include "ui/core/control/control_ui.h"

namespace SkinUI {
namespace {

// Both parameters share T, so the value must have exactly the field's type, and the type needs an
// equality operator, which RECT and SIZE lack.
template <typename T>
bool StoreChanged(T& field, T value)
{
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

}  // namespace

void CControlUI::SetBackColor(DWORD color)
{
    if (StoreChanged(backColor_, color)) {
        RequestRepaint();
    }
}

void CControlUI::SetBackColor2(DWORD color)
{
    if (StoreChanged(backColor2_, color)) {
        RequestRepaint();
    }
}

void CControlUI::SetBackColor3(DWORD color)
{
    if (StoreChanged(backColor3_, color)) {
        RequestRepaint();
    }
}

void CControlUI::SetBorderColor(DWORD color)
{
    if (StoreChanged(borderColor_, color)) {
        RequestRepaint();
    }
}

void CControlUI::SetFocusBorderColor(DWORD color)
{
    if (StoreChanged(focusBorderColor_, color)) {
        RequestRepaint();
    }
}

void CControlUI::SetColorHsl(bool adjust)
{
    if (StoreChanged(colorHsl_, adjust)) {
        RequestRepaint();
    }
}

void CControlUI::SetBorderSize(int size)
{
    // The RECT holds four thicknesses, not a rectangle: a size of 2 gives 2 on each side.
    borderSizes_ = RECT{size, size, size, size};
    RequestRepaint();
}

void CControlUI::SetBorderSizes(int left, int top, int right, int bottom)
{
    borderSizes_ = RECT{left, top, right, bottom};
    RequestRepaint();
}

void CControlUI::SetBorderRound(int cx, int cy)
{
    borderRound_ = SIZE{cx, cy};
    RequestRepaint();
}

void CControlUI::SetBorderStyle(int style)
{
    borderStyle_ = style;
    RequestRepaint();
}

}  // namespace SkinUI
