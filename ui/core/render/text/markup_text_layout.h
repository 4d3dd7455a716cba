#pragma once

#include <windows.h>

#include <vector>

#include "ui/core/manager/ui_resource_set.h"
#include "ui/core/render/text/markup_tag.h"
#include "ui/core/types/ui_string.h"

namespace SkinUI {

class CUIManager;

// The caller's link arrays: on entry the links of the previous layout (for
// hover), filled with the link pieces found on the way.
struct MarkupLinkTable {
    RECT* rects = nullptr;
    CUIString* texts = nullptr;
    int capacity = 0;
};

// Lays out, and unless only measuring, draws one formatted text into a
// rectangle line by line. Each drawn line is walked twice: a measuring pass
// that finds its width and height, then, from the state saved at the line's
// start, a drawing pass.
class MarkupTextLayout {
public:
    MarkupTextLayout(HDC dc, CUIManager& manager, const RECT& rect, UINT style, bool noScale, DWORD defaultColor,
                     UIFontRecord* font, const MarkupLinkTable& links);
    MarkupTextLayout(const MarkupTextLayout&) = delete;
    MarkupTextLayout& operator=(const MarkupTextLayout&) = delete;

    void Run(const wchar_t* text, int length);

    int WidestX() const { return widestX_; }
    // The larger of the last line's bottom and the last inline image's.
    int Bottom() const { return bottom_; }
    int LinkPiecesFound() const { return state_.linkIndex; }

private:
    enum class TagOutcome {
        Continue,
        BreakBefore,  // the line ends; the tag is read again at the next line's start
        BreakAfter,   // the line ends after the tag
    };
    enum class VerticalAlign { Bottom, Center, Top };

    struct FontEntry {
        UIFontRecord* record;
        wchar_t pushedBy;  // the tag letter that pushed it; 0 for the starting font
    };
    // What a line's drawing pass starts again from.
    struct State {
        int x = 0;
        std::vector<FontEntry> fonts;
        std::vector<DWORD> colors;
        std::vector<int> paragraphSpacings;
        std::vector<VerticalAlign> verticalAligns;
        bool raw = false;
        bool selected = false;
        bool inLink = false;
        int linkIndex = 0;
        int linkStartX = 0;
        CUIString linkText;
    };
    // Walks one line from `from`; answers where the next line starts.
    const wchar_t* WalkLine(const wchar_t* from);
    // Places as much of the run as the line takes; answers how many
    // characters were used and sets `lineEnds` when the line is full.
    int PlaceRun(const wchar_t* run, int count, bool& lineEnds);
    int RunLength(const wchar_t* from) const;
    TagOutcome OpenTag(const MarkupTag& tag);
    TagOutcome CloseTag(const MarkupTag& tag);
    TagOutcome InlineImage(const MarkupTag& tag);
    void OpenFontTag(const MarkupTag& tag);

    void BeginLine();
    void EndLinePiece();
    void StartLinkPiece();
    void PushFont(UIFontRecord* record, wchar_t letter);
    bool PopFontPushedBy(wchar_t letter);
    void SelectCurrentFont();
    void RaiseLineHeight(int height);
    void AdvanceTo(int x);
    void DrawRun(const wchar_t* text, int count, int x);
    int TextWidth(const wchar_t* text, int count) const;
    int TextTop() const;
    int ItemTop(int height) const;
    DWORD CurrentColor() const;

    HDC dc_;
    CUIManager& manager_;
    RECT rect_;
    UINT style_;
    bool noScale_;
    bool measureOnly_;
    bool singleLine_;
    DWORD defaultColor_;
    MarkupLinkTable links_;
    CUIString hoveredLinkText_;
    bool hasHoveredLink_ = false;
    const wchar_t* end_ = nullptr;

    State state_;
    TEXTMETRICW metrics_ = {};
    bool drawing_ = false;  // the current pass draws
    int y_ = 0;
    int lineHeight_ = 0;
    int lineOffset_ = 0;
    int lineRight_ = 0;
    int widestX_ = 0;
    int bottom_ = 0;
    int imageBottom_ = 0;
};

}  // namespace SkinUI
