#pragma once

namespace SkinUI {

// What starts at a '<' or '{' of formatted text.
enum class MarkupTagKind {
    None,    // neither a tag nor an escape: the bracket is text
    Escape,  // a bracket written as a three-character escape
    Open,
    Close,
};

struct MarkupTag {
    MarkupTagKind kind = MarkupTagKind::None;
    wchar_t letter = 0;                 // Open and Close: 'a' to 'z'
    wchar_t literal = 0;                // Escape: the character it stands for
    const wchar_t* argument = nullptr;  // Open: the text after the letter and a blank
    int argumentLength = 0;
    const wchar_t* next = nullptr;      // the first character after the tag
};

inline bool IsMarkupBracket(wchar_t ch)
{
    return ch == L'<' || ch == L'{';
}

// Reads the tag or escape at `at` (a '<' or '{'), never past `end`. A tag
// whose closing bracket is missing runs to the end of the text.
MarkupTag ReadMarkupTag(const wchar_t* at, const wchar_t* end);

// True when a closing r tag starts at `at`: the only thing that ends raw text.
bool IsRawModeEnd(const wchar_t* at, const wchar_t* end);

}  // namespace SkinUI
