// What each formatted-text tag does to the layout state.
#include "ui/core/render/text/markup_text_layout.h"

#include <cwchar>
#include <cwctype>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/text/markup_font_variants.h"
#include "ui/core/render/text/markup_inline_image.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// A theme whose text colour is exactly this one places h and z tags at
// fixed columns of its own.
constexpr DWORD kFixedColumnTextColor = 0xFF17171A;
// Used in place of the tag's argument, so with that colour an h tag asking for column 100 still
// goes to 322.
constexpr int kFixedHColumn = 322;
constexpr int kFixedZColumn = 214;
// Size for an f tag that names a face with no number straight after it.
constexpr int kDefaultFaceSize = 10;

CUIString ArgumentText(const MarkupTag& tag)
{
    return CUIString(tag.argument, tag.argumentLength);
}

// Reads leading decimal digits with an optional sign; an argument that starts with no number gives
// 0.
int ArgumentNumber(const MarkupTag& tag)
{
    const CUIString text = ArgumentText(tag);
    return static_cast<int>(wcstol(text.GetData(), nullptr, 10));
}

// Hexadecimal after blanks and an optional '#', read as the full 32 bits.
DWORD ArgumentColor(const MarkupTag& tag)
{
    const CUIString text = ArgumentText(tag);
    const wchar_t* digits = text.GetData();
    // wcstoul skips blanks but stops at '#', so without this loop "#FFFF0000" would read as 0.
    while (*digits == L' ' || *digits == L'#') {
        ++digits;
    }
    return static_cast<DWORD>(wcstoul(digits, nullptr, 16));
}

// Takes the text by value because it is lowered in place; `word` must already be lower case. It
// matches inside longer words too.
bool ContainsWordNoCase(CUIString text, const wchar_t* word)
{
    text.MakeLower();
    return text.FindText(word) >= 0;
}

}  // namespace

// Runs in the measuring pass and again in the drawing pass, so both must take the same decisions.
// A case that answers BreakBefore has to do so before it changes any state, because the same tag
// is read again on the next line.
MarkupTextLayout::TagOutcome MarkupTextLayout::OpenTag(const MarkupTag& tag)
{
    // The font stack must hold at least one entry here, since back() on an empty vector is
    // undefined.
    UIFontRecord* current = state_.fonts.back().record;
    switch (tag.letter) {
    case L'a': {
        // A link opened inside another ends the earlier piece while linkText still holds the
        // earlier link's text.
        if (state_.inLink) {
            EndLinePiece();
        }
        state_.linkText = ArgumentText(tag);
        // Hover is matched by link text, not position, so all links with the same argument take
        // the hover colour together.
        const bool hovered = hasHoveredLink_ && hoveredLinkText_ == state_.linkText;
        state_.colors.push_back(hovered ? manager_.LinkHoverFontColor() : manager_.LinkFontColor());
        PushFont(MarkupFontVariants::Styled(manager_, current, false, true, false), L'a');
        state_.inLink = true;
        StartLinkPiece();
        break;
    }
    case L'b':
        PushFont(MarkupFontVariants::Styled(manager_, current, true, false, false), L'b');
        break;
    case L'c':
        state_.colors.push_back(ArgumentColor(tag));
        break;
    case L'f':
        OpenFontTag(tag);
        break;
    case L'h':
        AdvanceTo(defaultColor_ == kFixedColumnTextColor ? kFixedHColumn : ArgumentNumber(tag));
        break;
    case L'i':
        // Without an argument the tag means italic; with one it is an image and pushes no font.
        if (tag.argumentLength == 0) {
            PushFont(MarkupFontVariants::Styled(manager_, current, false, false, true), L'i');
            break;
        }
        return InlineImage(tag);
    case L'n':
        return singleLine_ ? TagOutcome::Continue : TagOutcome::BreakAfter;
    case L'p': {
        // A paragraph starts on a line of its own. Returning before the push keeps the spacing
        // from being stacked twice when the tag is read again.
        if (!singleLine_ && state_.x > rect_.left) {
            return TagOutcome::BreakBefore;
        }
        const int spacing = ArgumentNumber(tag);
        state_.paragraphSpacings.push_back(spacing);
        // With a spacing of 4, a tmHeight of 16 and an external leading of 1, the line is asked to
        // be 21 high.
        RaiseLineHeight(spacing + metrics_.tmHeight + metrics_.tmExternalLeading);
        break;
    }
    case L'r':
        state_.raw = true;
        break;
    case L's':
        state_.selected = !state_.selected;
        break;
    case L'u':
        PushFont(MarkupFontVariants::Styled(manager_, current, false, true, false), L'u');
        break;
    case L'v': {
        const CUIString word = ArgumentText(tag);
        // An unknown or empty word still pushes Bottom, so the closing v tag has an entry of its
        // own to pop.
        VerticalAlign align = VerticalAlign::Bottom;
        if (word.CompareNoCase(L"center") == 0) {
            align = VerticalAlign::Center;
        } else if (word.CompareNoCase(L"top") == 0) {
            align = VerticalAlign::Top;
        }
        state_.verticalAligns.push_back(align);
        break;
    }
    case L'x':
        AdvanceTo(state_.x + ArgumentNumber(tag));
        break;
    case L'y':
        // Only the measuring pass sets the height. Setting it again while drawing would discard
        // what taller items later on the line had added.
        if (!drawing_) {
            lineHeight_ = ArgumentNumber(tag);
        }
        break;
    case L'z':
        AdvanceTo(defaultColor_ == kFixedColumnTextColor ? kFixedZColumn : ArgumentNumber(tag));
        break;
    default:
        break;
    }
    return TagOutcome::Continue;
}

// Undoes what OpenTag stacked. Each pop of a colour, spacing or alignment checks for an empty
// stack first, because text may hold closing tags without an opening one.
MarkupTextLayout::TagOutcome MarkupTextLayout::CloseTag(const MarkupTag& tag)
{
    switch (tag.letter) {
    case L'a':
        // Without an open link nothing is popped, so a stray closing tag cannot take away a colour
        // that a c tag pushed.
        if (state_.inLink) {
            EndLinePiece();
            state_.inLink = false;
            if (!state_.colors.empty()) {
                state_.colors.pop_back();
            }
            PopFontPushedBy(L'a');
        }
        break;
    case L'b':
    case L'f':
    case L'i':
    case L'u':
        PopFontPushedBy(tag.letter);
        break;
    case L'c':
        if (!state_.colors.empty()) {
            state_.colors.pop_back();
        }
        break;
    case L'p':
        // As with the opening tag, the line ends first and the spacing is popped when the tag is
        // read again, so it stays stacked until the line is finished.
        if (!singleLine_ && state_.x > rect_.left) {
            return TagOutcome::BreakBefore;
        }
        if (!state_.paragraphSpacings.empty()) {
            state_.paragraphSpacings.pop_back();
        }
        break;
    case L'r':
        state_.raw = false;
        break;
    case L's':
        state_.selected = !state_.selected;
        break;
    case L'v':
        if (!state_.verticalAligns.empty()) {
            state_.verticalAligns.pop_back();
        }
        break;
    default:
        break;
    }
    return TagOutcome::Continue;
}

// Accepts either a font id or a face name followed by an optional size and style words. "Face 12
// bold" gives face "Face", size 12, bold; "Face bold" gives size 10, bold. The face name ends at
// its first blank.
void MarkupTextLayout::OpenFontTag(const MarkupTag& tag)
{
    CUIString argument = ArgumentText(tag);
    const wchar_t* text = argument.GetData();
    while (*text == L' ') {
        ++text;
    }
    // A leading digit or minus sign decides for the id form, so a face name cannot start with
    // either.
    if (iswdigit(*text) || *text == L'-') {
        int id = static_cast<int>(wcstol(text, nullptr, 10));
        if (CUIManager::IsScalingEnabled() && !noScale_) {
            id += CUIManager::ScaledFontOffset();
        }
        PushFont(manager_.FontRecordById(id), L'f');
        return;
    }
    const wchar_t* faceEnd = text;
    while (*faceEnd != L'\0' && *faceEnd != L' ') {
        ++faceEnd;
    }
    const CUIString face(text, static_cast<int>(faceEnd - text));
    const CUIString styles(faceEnd);
    wchar_t* afterSize = nullptr;
    // The size must come right after the face: wcstol skips the blank, and if it finds no number
    // it leaves afterSize at faceEnd, which selects the default.
    const long size = wcstol(faceEnd, &afterSize, 10);
    PushFont(MarkupFontVariants::ByFace(manager_, face.GetData(), afterSize != faceEnd ? static_cast<int>(size)
                                                                                         : kDefaultFaceSize,
                                        ContainsWordNoCase(styles, L"bold"), ContainsWordNoCase(styles, L"underline"),
                                        ContainsWordNoCase(styles, L"italic")),
             L'f');
}

MarkupTextLayout::TagOutcome MarkupTextLayout::InlineImage(const MarkupTag& tag)
{
    const MarkupInlineImage spec = ParseMarkupInlineImage(tag.argument, tag.argumentLength);
    UIImageRecord* image = manager_.LookupImage(
        spec.name.GetData(), spec.resourceType.IsEmptyText() ? nullptr : spec.resourceType.GetData(), 0, false,
        noScale_);
    // An image that cannot be found takes no room and the text goes on after the tag.
    if (image == nullptr) {
        return TagOutcome::Continue;
    }
    // The frames lie side by side, and their number must not be 0. A 64 pixel wide image of 4
    // frames has 16 pixel frames, and frame 2 covers source columns 32 to 48.
    const int frameWidth = image->width / spec.frames;
    // An image wider than the whole line is placed anyway when it stands at the line's start;
    // breaking there would repeat on each new line without end.
    if (state_.x + frameWidth > rect_.right && state_.x != rect_.left && !singleLine_) {
        return TagOutcome::BreakBefore;
    }
    RaiseLineHeight(image->height);
    const int top = ItemTop(image->height);
    if (drawing_) {
        // The line's offset is added only for drawing. state_.x stays without it, so the wrap test
        // above gives the same answer in both passes.
        const int left = state_.x + lineOffset_;
        const RECT destination = {left, top, left + frameWidth, top + image->height};
        const RECT source = {spec.frameIndex * frameWidth, 0, (spec.frameIndex + 1) * frameWidth, image->height};
        const RECT noCorners = {0, 0, 0, 0};
        CUIRender::BlitImage(dc_, image->bitmap, destination, destination, source, noCorners, image->hasAlpha, 255,
                             false, false, false);
    }
    // Recorded while measuring as well, because Bottom() takes the image's lower edge into account
    // and a measure-only run never draws.
    imageBottom_ = top + image->height;
    AdvanceTo(state_.x + frameWidth);
    return TagOutcome::Continue;
}

}  // namespace SkinUI
