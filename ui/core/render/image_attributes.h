#pragma once

#include <windows.h>

#include "ui/core/types/ui_string.h"

namespace SkinUI {

// An image attribute string taken apart: either a plain file name, or pairs
// key='value' separated by blanks (file, res, restype, color, dest, source,
// corner or scale9, mask, fade, hole, xtiled, ytiled, hsl, cornerRedius).
struct ImageAttributes {
    CUIString name;
    CUIString resourceType;
    bool typeGiven = false;          // "res" or "color" was given
    DWORD maskColor = 0;
    RECT destination = {0, 0, 0, 0};
    RECT source = {0, 0, 0, 0};
    RECT corners = {0, 0, 0, 0};
    BYTE fade = 255;
    bool hole = false;
    bool xTiled = false;
    bool yTiled = false;
    bool adjustableColor = false;
    int cornerRadius = 0;
};

// The name starts as the whole string, so that a plain file name works. Keys
// are case-sensitive and applied in order; empty values are ignored. Pairs
// need not be separated by a space. Fades beyond 0-255 are clamped.
ImageAttributes ParseImageAttributes(const CUIString& text, bool withCornerRadius);

}  // namespace SkinUI
