#pragma once

#include <windows.h>

namespace SkinUI {

class CLabelUI;

// Draws a label's text through GDI+ with the label's effects: a blurred glow,
// a one-pixel outline, a drop shadow and a two-colour linear gradient. It
// always uses the label's text colour, whatever its enabled state.
class LabelTextEffectPainter {
public:
    explicit LabelTextEffectPainter(CLabelUI& label) : label_(label) {}

    void Paint(HDC dc, const RECT& textRect);

private:
    CLabelUI& label_;
};

}  // namespace SkinUI
