#pragma once

#include <windows.h>

#include "ui/core/types/ui_string.h"
#include "ui/core/types/ui_string_map.h"

namespace SkinUI {

// A font known to a manager. The set holding the record owns the HFONT.
struct UIFontRecord {
    HFONT font = nullptr;
    CUIString faceName;
    int size = 0;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    TEXTMETRICW metrics = {};  // filled through the window DC on first use
};

// The colours, fonts, images and default attribute lists of one window, or
// the process-wide set that every window falls back on.
struct UIResourceSet {
    static constexpr int kBuckets = 83;

    DWORD disabledTextColor = 0;
    DWORD textColor = 0;
    DWORD linkColor = 0;
    DWORD linkHoverColor = 0;
    DWORD selectedColor = 0;
    UIFontRecord defaultFont;        // an empty face name stands for the shared default font
    CUIStringMap fonts{kBuckets};    // decimal font id -> UIFontRecord*
    CUIStringMap images{kBuckets};   // cache key -> UIImageRecord*
    CUIStringMap classAttributeLists{kBuckets};  // control class name -> CUIString*
};

}  // namespace SkinUI
