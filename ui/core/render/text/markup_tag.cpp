/*
 * Recognises tags and bracket escapes at one position of formatted text, without keeping any
 * state. ReadMarkupTag tries an escape, then a closing tag, then an opening one, and otherwise
 * reports the bracket as plain text. The results point into the caller's text, which therefore has
 * to outlive them.
 */
#include "ui/core/render/text/markup_tag.h"

namespace SkinUI {
namespace {

bool IsTagLetter(wchar_t ch)
{
    return ch >= L'a' && ch <= L'z';
}

// Either closing bracket ends a tag, whichever one opened it: "<b}" reads like "<b>".
bool IsCloseBracket(wchar_t ch)
{
    return ch == L'>' || ch == L'}';
}

const wchar_t* FindCloseBracket(const wchar_t* from, const wchar_t* end)
{
    while (from < end && !IsCloseBracket(*from)) {
        ++from;
    }
    return from;
}

// "<{>" "<}>" "{<}" "{>}": a bracket that cannot be written plainly.
wchar_t EscapedCharacter(const wchar_t* at, const wchar_t* end)
{
    if (end - at < 3) {
        return 0;
    }
    if (at[0] == L'<' && at[2] == L'>' && (at[1] == L'{' || at[1] == L'}')) {
        return at[1];
    }
    if (at[0] == L'{' && at[2] == L'}' && (at[1] == L'<' || at[1] == L'>')) {
        return at[1];
    }
    return 0;
}

}  // namespace

MarkupTag ReadMarkupTag(const wchar_t* at, const wchar_t* end)
{
    MarkupTag tag;
    // With kind None the next pointer stays null, so callers must look at kind before moving on.
    if (at >= end || !IsMarkupBracket(*at)) {
        return tag;
    }
    if (const wchar_t literal = EscapedCharacter(at, end)) {
        tag.kind = MarkupTagKind::Escape;
        tag.literal = literal;
        tag.next = at + 3;
        return tag;
    }
    if (end - at >= 3 && at[1] == L'/' && IsTagLetter(at[2])) {
        tag.kind = MarkupTagKind::Close;
        tag.letter = at[2];
        const wchar_t* close = FindCloseBracket(at + 3, end);
        tag.next = close < end ? close + 1 : end;
        return tag;
    }
    // A letter counts only if a blank or closing bracket follows, so "<br>" stays text, as does
    // "<B>" with its capital.
    if (end - at >= 3 && IsTagLetter(at[1]) && (at[2] == L' ' || IsCloseBracket(at[2]))) {
        tag.kind = MarkupTagKind::Open;
        tag.letter = at[1];
        if (at[2] == L' ') {
            tag.argument = at + 3;
            const wchar_t* close = FindCloseBracket(at + 3, end);
            // For "<f 3>" the argument is "3" with length 1. For "<b>" it points at the bracket
            // with length 0.
            tag.argumentLength = static_cast<int>(close - tag.argument);
            tag.next = close < end ? close + 1 : end;
        } else {
            tag.argument = at + 2;
            tag.next = at + 3;
        }
        return tag;
    }
    return tag;
}

// Whatever follows the r is not checked here; ReadMarkupTag then skips to the closing bracket.
bool IsRawModeEnd(const wchar_t* at, const wchar_t* end)
{
    return end - at >= 3 && IsMarkupBracket(at[0]) && at[1] == L'/' && at[2] == L'r';
}

}  // namespace SkinUI
