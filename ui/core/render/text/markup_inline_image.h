#pragma once

#include "ui/core/types/ui_string.h"

namespace SkinUI {

// The argument of an image tag: a name (or file/res/restype pairs), then the
// number of frames side by side in the image and the frame to show.
struct MarkupInlineImage {
    CUIString name;
    CUIString resourceType;  // empty: the name is a file
    int frames = 1;          // at least 1
    int frameIndex = 0;      // within 0 .. frames - 1
};

MarkupInlineImage ParseMarkupInlineImage(const wchar_t* argument, int length);

}  // namespace SkinUI
