#pragma once

#include <windows.h>

#include "ui/core/types/ui_string.h"

namespace SkinUI {

// One loaded skin image: a 32-bit top-down DIB section with premultiplied
// alpha. Loaded by CUIRender::LoadImageRecord, owned by a manager's image
// cache and freed with CUIRender::FreeImageRecord.
struct UIImageRecord {
    HBITMAP bitmap = nullptr;
    BYTE* pixels = nullptr;          // the DIB's own pixels
    BYTE* keptPixels = nullptr;      // a copy for colour adjustment, or null
    int width = 0;
    int height = 0;
    bool hasAlpha = false;           // some pixel is not fully opaque, or was masked
    bool adjustableColor = false;
    CUIString resourceType;
    DWORD maskColor = 0;
};

// The parsed form of an image attribute string ("bkimage", state images,
// "layeredimage"). The record does not own its image: the manager's cache does.
struct UIImageDrawRecord {
    CUIString attributeString;
    CUIString imageName;
    bool parseAttempted = false;
    UIImageRecord* image = nullptr;
    RECT destination = {0, 0, 0, 0};
    RECT source = {0, 0, 0, 0};
    RECT corners = {0, 0, 0, 0};     // nine-grid border widths
    BYTE fade = 255;
    bool hole = false;
    bool xTiled = false;
    bool yTiled = false;
    bool noScale = false;

    // Empties both strings and clears everything else; fade becomes opaque.
    void Reset() { *this = UIImageDrawRecord(); }
};

}  // namespace SkinUI
