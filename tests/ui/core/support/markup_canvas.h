#pragma once

#include <windows.h>

#include <string>

#include "tests/ui/core/support/offscreen_dib.h"
#include "ui/core/manager/ui_manager.h"

namespace testing_support {

// A white DIB and a window manager with Wine's Tahoma registered in a few
// styles, for drawing formatted text and the plain GDI text it should match.
class MarkupCanvas {
public:
    static constexpr DWORD kPaper = 0xFFFFFFFF;
    static constexpr DWORD kInk = 0xFF000000;
    static constexpr int kSize = 16;
    enum FontId { kRegular = 0, kBold = 1, kUnderline = 2, kItalic = 3, kLarge = 4 };

    MarkupCanvas(int width, int height);

    SkinUI::CUIManager& manager() { return manager_; }
    OffscreenDib& dib() { return dib_; }
    HDC dc() const { return dib_.dc(); }

    // RenderMarkupText into `rect`, which it may change (DT_CALCRECT).
    void Markup(const wchar_t* text, RECT& rect, int fontId = kRegular, UINT style = 0, DWORD color = kInk,
                RECT* linkRects = nullptr, SkinUI::CUIString* linkTexts = nullptr, int* linkCount = nullptr);
    void Markup(const wchar_t* text, const RECT& rect, int fontId = kRegular, UINT style = 0, DWORD color = kInk);
    // Plain TextOutW of the font, transparent background.
    void TextAt(const wchar_t* text, int x, int y, int fontId = kRegular, DWORD color = kInk);
    TEXTMETRICW Metrics(int fontId = kRegular);
    // tmHeight + tmExternalLeading of the font.
    int LineHeight(int fontId = kRegular);
    int Width(const wchar_t* text, int fontId = kRegular);
    // How many characters of the text fit into `extent` pixels.
    int Fit(const wchar_t* text, int extent, int fontId = kRegular);

private:
    SkinUI::CUIManager manager_;
    OffscreenDib dib_;
};

}  // namespace testing_support
