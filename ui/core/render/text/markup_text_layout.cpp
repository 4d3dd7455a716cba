/*
 * Lays out formatted text line by line and draws it unless only measuring was asked for. Run walks
 * each line once to find its width and height, then rewinds the saved state and walks it again to
 * draw with the right alignment. WalkLine splits a line into tags and runs, and PlaceRun fits each
 * run and decides where the line breaks. Fonts, colours, spacing and link progress live in state_,
 * so copying it is what makes the rewind possible.
 */
#include "ui/core/render/text/markup_text_layout.h"

#include <algorithm>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/text/line_break_rules.h"
#include "ui/core/render/text/markup_font_variants.h"

namespace SkinUI {
namespace {

constexpr wchar_t kEllipsis[] = L"...";
constexpr int kEllipsisLength = 3;

bool IsAsciiLetter(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}

COLORREF ToColorRef(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

MarkupTextLayout::MarkupTextLayout(HDC dc, CUIManager& manager, const RECT& rect, UINT style, bool noScale,
                                   DWORD defaultColor, UIFontRecord* font, const MarkupLinkTable& links)
    : dc_(dc),
      manager_(manager),
      rect_(rect),
      style_(style),
      noScale_(noScale),
      measureOnly_((style & DT_CALCRECT) != 0),
      singleLine_((style & DT_SINGLELINE) != 0),
      defaultColor_(defaultColor),
      links_(links)
{
    state_.fonts.reserve(10);
    state_.colors.reserve(10);
    state_.paragraphSpacings.reserve(10);
    state_.verticalAligns.reserve(10);
    // The starting font carries letter 0, which no tag has, and is never popped; the font stack is
    // therefore never empty.
    state_.fonts.push_back({font, 0});

    // Hovering is judged by the rectangles the table holds on entry, before this layout writes its
    // own into it.
    if (links_.rects != nullptr && links_.texts != nullptr) {
        const POINT mouse = manager_.LastMousePoint();
        for (int i = 0; i < links_.capacity; ++i) {
            if (::PtInRect(&links_.rects[i], mouse)) {
                hoveredLinkText_ = links_.texts[i];
                hasHoveredLink_ = true;
                break;
            }
        }
    }
}

void MarkupTextLayout::Run(const wchar_t* text, int length)
{
    end_ = text + length;
    y_ = rect_.top;
    widestX_ = rect_.left;
    bottom_ = rect_.top;
    // BeginLine takes the first line's height from metrics_, so a font must be selected before the
    // loop starts.
    SelectCurrentFont();

    const wchar_t* position = text;
    while (position < end_) {
        drawing_ = false;
        BeginLine();
        // Lines below the rectangle are not drawn, but measuring goes on because it needs the full
        // height.
        if (!measureOnly_ && y_ >= rect_.bottom) {
            break;
        }
        // Saved after BeginLine, so both passes start at the left edge with any continued link
        // already opened. It also rewinds the link index, which makes the drawing pass write the
        // same slots again.
        const State lineStart = state_;
        const int imageBottomBefore = imageBottom_;
        lineOffset_ = 0;
        lineRight_ = rect_.left;
        const wchar_t* next = WalkLine(position);
        const int lineWidth = lineRight_ - rect_.left;
        widestX_ = std::max(widestX_, lineRight_);

        if (!measureOnly_) {
            const int measuredHeight = lineHeight_;
            state_ = lineStart;
            imageBottom_ = imageBottomBefore;
            drawing_ = true;
            // The measuring pass may have ended in another font, which the DC still holds; the
            // rewound state needs its own font back.
            SelectCurrentFont();
            lineHeight_ = measuredHeight;
            // In a rectangle 200 wide, a line of 120 is moved by 40 when centred and by 80 when
            // right-aligned. The shift is applied only in output, so wrapping works on the same x
            // values in both passes.
            if (!singleLine_ && (style_ & DT_CENTER) != 0) {
                lineOffset_ = (rect_.right - rect_.left - lineWidth) / 2;
            } else if (!singleLine_ && (style_ & DT_RIGHT) != 0) {
                lineOffset_ = rect_.right - rect_.left - lineWidth;
            }
            lineRight_ = rect_.left;
            next = WalkLine(position);
        }
        // A link that runs on gets a rectangle for this line, and BeginLine opens its next piece.
        // A link over two lines thus takes two slots.
        if (state_.inLink) {
            EndLinePiece();
        }
        bottom_ = y_ + lineHeight_;
        // One line is all a single-line text has; a line that took nothing
        // would be laid out again forever.
        if (singleLine_ || next == position) {
            break;
        }
        position = next;
        y_ += lineHeight_;
    }
    // An image may reach below the last line of text.
    bottom_ = std::max(bottom_, imageBottom_);
}

void MarkupTextLayout::BeginLine()
{
    state_.x = rect_.left;
    const int spacing = state_.paragraphSpacings.empty() ? 0 : state_.paragraphSpacings.back();
    lineHeight_ = spacing + metrics_.tmHeight + metrics_.tmExternalLeading;
    if (state_.inLink) {
        StartLinkPiece();
    }
}

// Returns where the next line starts. Both passes must take the same path through it, or the drawn
// line would not match the measured one.
const wchar_t* MarkupTextLayout::WalkLine(const wchar_t* from)
{
    const wchar_t* position = from;
    while (position < end_) {
        const wchar_t ch = *position;
        if (ch == L'\r') {
            ++position;
            continue;
        }
        if (ch == L'\n') {
            ++position;
            if (singleLine_) {
                continue;
            }
            return position;
        }
        // In raw mode only the closing r tag is recognised; all other brackets are drawn as text.
        const bool atTag = state_.raw ? IsRawModeEnd(position, end_) : IsMarkupBracket(ch);
        if (atTag) {
            const MarkupTag tag = ReadMarkupTag(position, end_);
            if (tag.kind == MarkupTagKind::Open || tag.kind == MarkupTagKind::Close) {
                const TagOutcome outcome = tag.kind == MarkupTagKind::Open ? OpenTag(tag) : CloseTag(tag);
                // The tag is left unread, so the next line starts with it. BreakAfter consumes it
                // first.
                if (outcome == TagOutcome::BreakBefore) {
                    return position;
                }
                position = tag.next;
                if (outcome == TagOutcome::BreakAfter || state_.x >= rect_.right) {
                    return position;
                }
                continue;
            }
            if (tag.kind == MarkupTagKind::Escape) {
                bool lineEnds = false;
                PlaceRun(&tag.literal, 1, lineEnds);
                position = tag.next;
                if (lineEnds || state_.x >= rect_.right) {
                    return position;
                }
                continue;
            }
        }
        bool lineEnds = false;
        // A bracket that is neither tag nor escape also lands here. RunLength returns at least 1,
        // so the walk cannot stall on it.
        position += PlaceRun(position, RunLength(position), lineEnds);
        if (lineEnds || state_.x >= rect_.right) {
            return position;
        }
    }
    return end_;
}

// Stops before a line break or the next real tag or escape, so that a run has one font and colour
// throughout.
int MarkupTextLayout::RunLength(const wchar_t* from) const
{
    const wchar_t* position = from + 1;  // the first character is text whatever it is
    while (position < end_ && *position != L'\n' && *position != L'\r') {
        if (state_.raw ? IsRawModeEnd(position, end_)
                       : IsMarkupBracket(*position) && ReadMarkupTag(position, end_).kind != MarkupTagKind::None) {
            break;
        }
        ++position;
    }
    return static_cast<int>(position - from);
}

// Places as much of the run as fits and returns how many characters were used up. lineEnds is set
// only when the run had to be cut.
int MarkupTextLayout::PlaceRun(const wchar_t* run, int count, bool& lineEnds)
{
    const int x = state_.x;
    const int width = MeasureRun(run, count);
    if (x + width <= rect_.right) {
        DrawMeasuredRun(run, count, x);
        AdvanceTo(x + width);
        return count;
    }
    int fit = 0;
    // extents_ holds running widths. With 50 pixels left and extents 20, 40, 60, two characters
    // fit.
    while (fit < count && x + extents_[fit] <= rect_.right) {
        ++fit;
    }

    lineEnds = true;
    // One character is taken even if none fits; otherwise a very narrow rectangle would stop the
    // layout from advancing.
    int kept = std::max(fit, 1);
    if ((style_ & DT_END_ELLIPSIS) != 0) {
        // The dots replace the last two fitting characters, or the only one: with 10 kept, 8 are
        // shown. The return value still counts all 10 as used.
        const int shown = kept - (kept >= 2 ? 2 : 1);
        DrawMeasuredRun(run, shown, x);
        // Worked out before the dots are measured, because MeasureRun overwrites extents_.
        const int ellipsisX = x + (shown > 0 ? extents_[shown - 1] : 0);
        const int ellipsisWidth = MeasureRun(kEllipsis, kEllipsisLength);
        DrawMeasuredRun(kEllipsis, kEllipsisLength, ellipsisX);
        AdvanceTo(ellipsisX + ellipsisWidth);
        // A shortened line counts as filling the rectangle, even if the dots end before its right
        // edge.
        lineRight_ = std::max(lineRight_, static_cast<int>(rect_.right));
        return kept;
    }
    if ((style_ & DT_WORDBREAK) != 0) {
        // Steps back to just after the last character that is not an ASCII letter. "hello world"
        // cut after 9 characters keeps 6, the blank included. If all kept characters are letters,
        // the word is split where it stopped fitting.
        for (int i = kept - 1; i >= 0; --i) {
            if (!IsAsciiLetter(run[i])) {
                kept = i + 1;
                break;
            }
        }
        // The result stays at least 1, which the extents_[kept - 1] below relies on.
        kept = BreakAwayFromPunctuation(run, count, kept);
    }
    DrawMeasuredRun(run, kept, x);
    AdvanceTo(x + extents_[kept - 1]);
    return kept;
}

// Fills extents_ with the running width after each character, in the font now selected in the DC.
// On failure they are all 0, so the run takes up no width.
int MarkupTextLayout::MeasureRun(const wchar_t* text, int count)
{
    extents_.resize(static_cast<size_t>(count));
    SIZE size = {};
    if (count == 0 || !::GetTextExtentExPointW(dc_, text, count, 0, nullptr, extents_.data(), &size)) {
        std::fill(extents_.begin(), extents_.end(), 0);
        return 0;
    }
    return extents_[count - 1];
}

// Relies on extents_ from the latest MeasureRun of this same text; measuring anything else in
// between would misplace the characters.
void MarkupTextLayout::DrawMeasuredRun(const wchar_t* text, int count, int x)
{
    if (!drawing_ || count <= 0) {
        return;
    }
    // Every character goes where measuring put it: Wine draws some faces
    // narrower than it measures them, which would open gaps between runs.
    advances_.resize(static_cast<size_t>(count));
    // Running widths become single steps: 7, 15, 20 gives 7, 8, 5.
    for (int i = 0; i < count; ++i) {
        advances_[i] = extents_[i] - (i > 0 ? extents_[i - 1] : 0);
    }
    ::SetBkMode(dc_, state_.selected ? OPAQUE : TRANSPARENT);
    ::SetBkColor(dc_, ToColorRef(manager_.SelectedColor()));
    ::SetTextColor(dc_, ToColorRef(CurrentColor()));
    ::ExtTextOutW(dc_, x + lineOffset_, TextTop(), 0, nullptr, text, static_cast<UINT>(count), advances_.data());
}

int MarkupTextLayout::TextTop() const
{
    const VerticalAlign align = state_.verticalAligns.empty() ? VerticalAlign::Bottom : state_.verticalAligns.back();
    switch (align) {
    case VerticalAlign::Center:
        return y_ + (lineHeight_ - metrics_.tmHeight) / 2;
    case VerticalAlign::Top:
        return y_;
    case VerticalAlign::Bottom:
        break;
    }
    return y_ + lineHeight_ - metrics_.tmHeight - metrics_.tmExternalLeading;
}

// Alignment matters only for items lower than the line. One 10 high in a line of 30 starts 10 down
// when centred and 20 down otherwise, unless aligned to the top.
int MarkupTextLayout::ItemTop(int height) const
{
    if (height < lineHeight_ && !state_.verticalAligns.empty()) {
        if (state_.verticalAligns.back() == VerticalAlign::Center) {
            return y_ + (lineHeight_ - height) / 2;
        }
        if (state_.verticalAligns.back() == VerticalAlign::Top) {
            return y_;
        }
    }
    return y_ + lineHeight_ - height;
}

DWORD MarkupTextLayout::CurrentColor() const
{
    return state_.colors.empty() ? defaultColor_ : state_.colors.back();
}

void MarkupTextLayout::AdvanceTo(int x)
{
    state_.x = x;
    lineRight_ = std::max(lineRight_, x);
}

void MarkupTextLayout::RaiseLineHeight(int height)
{
    // The drawing pass keeps the height its measuring pass found.
    if (!drawing_) {
        lineHeight_ = std::max(lineHeight_, height);
    }
}

// Has to follow each change of the font stack, as measuring uses the DC's font and the line height
// depends on metrics_.
void MarkupTextLayout::SelectCurrentFont()
{
    UIFontRecord* record = state_.fonts.back().record;
    ::SelectObject(dc_, record->font);
    // A record's metrics are read once, here or through the window's DC.
    if (record->metrics.tmHeight == 0) {
        ::GetTextMetricsW(dc_, &record->metrics);
    }
    metrics_ = record->metrics;
    const int spacing = state_.paragraphSpacings.empty() ? 0 : state_.paragraphSpacings.back();
    RaiseLineHeight(spacing + metrics_.tmHeight + metrics_.tmExternalLeading);
}

// A null record repeats the current font, so the closing tag still finds an entry of its own to
// remove.
void MarkupTextLayout::PushFont(UIFontRecord* record, wchar_t letter)
{
    state_.fonts.push_back({record != nullptr ? record : state_.fonts.back().record, letter});
    SelectCurrentFont();
}

// Caches variants for this layout, as each line may ask for them twice. The styles form a bit set:
// bold with italic is 1 + 4 = 5.
UIFontRecord* MarkupTextLayout::StyledFont(UIFontRecord* base, bool bold, bool underline, bool italic)
{
    const int styles = (bold ? 1 : 0) | (underline ? 2 : 0) | (italic ? 4 : 0);
    for (const StyledFontEntry& entry : styledFonts_) {
        if (entry.base == base && entry.styles == styles) {
            return entry.variant;
        }
    }
    UIFontRecord* variant = MarkupFontVariants::Styled(manager_, base, bold, underline, italic);
    styledFonts_.push_back({base, styles, variant});
    return variant;
}

bool MarkupTextLayout::PopFontPushedBy(wchar_t letter)
{
    // Only a font this kind of tag pushed is taken off; the starting font and
    // fonts of other tags stay.
    auto& fonts = state_.fonts;
    // Searches from the newest entry down and may remove one from the middle, in which case the
    // top font stays in use. Stopping above 0 protects the starting font and keeps the unsigned
    // index from wrapping.
    for (size_t i = fonts.size() - 1; i > 0; --i) {
        if (fonts[i].pushedBy != letter) {
            continue;
        }
        // Read before the erase. The blank below is measured while the old font is still selected,
        // so SelectCurrentFont has to come after it.
        const bool wasItalic = fonts.back().record->italic;
        fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(i));
        if (letter != L'a' && wasItalic && !fonts.back().record->italic) {
            // Make room for the overhang of the italic text just ended.
            ABC blank = {};
            if (::GetCharABCWidthsW(dc_, L' ', L' ', &blank)) {
                AdvanceTo(state_.x + blank.abcC / 2);
            }
        }
        SelectCurrentFont();
        return true;
    }
    return false;
}

void MarkupTextLayout::StartLinkPiece()
{
    state_.linkStartX = state_.x;
    // Pieces beyond the table's capacity are laid out as usual but not recorded.
    if (links_.texts != nullptr && state_.linkIndex < links_.capacity) {
        links_.texts[state_.linkIndex] = state_.linkText;
    }
}

void MarkupTextLayout::EndLinePiece()
{
    if (links_.rects != nullptr && state_.linkIndex < links_.capacity) {
        // The alignment shift is added here because the x values in state_ do not include it,
        // while the rectangle must cover the text where it is drawn.
        links_.rects[state_.linkIndex] = RECT{state_.linkStartX + lineOffset_, y_, state_.x + lineOffset_,
                                              y_ + lineHeight_};
    }
    // Counts on even when the table is full or absent, so the index tells how many pieces there
    // were.
    ++state_.linkIndex;
}

}  // namespace SkinUI
