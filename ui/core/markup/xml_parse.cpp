// The in-place parse of CXmlDocument. Every scan is bounded by end_, the
// text's first NUL, never by the terminators the parse writes behind itself.

#include <cstdint>
#include <cwchar>
#include <cwctype>

#include "ui/core/markup/xml_document.h"

namespace SkinUI {

namespace {

constexpr wchar_t kExpectedStartTag[] = L"Expected start tag";
constexpr wchar_t kElementNameError[] = L"Error parsing element name";
constexpr wchar_t kExpectedStartTagClosing[] = L"Expected start-tag closing";
constexpr wchar_t kExpectedEndTagStart[] = L"Expected end-tag start";
constexpr wchar_t kUnmatchedClosingTag[] = L"Unmatched closing tag";
constexpr wchar_t kAttributesError[] = L"Error while parsing attributes";
constexpr wchar_t kExpectedAttributeValue[] = L"Expected attribute value";
constexpr wchar_t kAttributeStringError[] = L"Error while parsing attribute string";
constexpr wchar_t kNestedTooDeep[] = L"Elements nested too deep";

// Levels of elements a document may nest. The parse recurses once per
// level; no layout comes near this, and a hostile document nested tens of
// thousands deep would overflow the stack.
constexpr uint32_t kMaxNestingDepth = 256;

struct NamedEntity {
    const wchar_t* text;  // from '&' to ';'
    size_t length;
    wchar_t character;
};

constexpr NamedEntity kEntities[] = {
    {L"&amp;", 5, L'&'}, {L"&lt;", 4, L'<'}, {L"&gt;", 4, L'>'},
    {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''},
};

bool StartsWith(const wchar_t* position, const wchar_t* end, const wchar_t* text, size_t length)
{
    return static_cast<size_t>(end - position) >= length && std::wmemcmp(position, text, length) == 0;
}

// The first occurrence of the two characters `mark` in [position, end).
const wchar_t* FindMark(const wchar_t* position, const wchar_t* end, const wchar_t* mark)
{
    for (; end - position >= 2; ++position) {
        if (position[0] == mark[0] && position[1] == mark[1]) {
            return position;
        }
    }
    return nullptr;
}

bool IsIdentifierChar(wchar_t c)
{
    return c == L'_' || c == L':' || std::iswalnum(c);
}

}  // namespace

bool CXmlDocument::Parse()
{
    errorMessage_[0] = L'\0';
    errorLocation_[0] = L'\0';
    elements_.clear();
    wchar_t* const begin = text_.data();
    end_ = begin + wcsnlen(begin, text_.size());
    if (static_cast<uint64_t>(end_ - begin) >= UINT32_MAX) {
        return SetError(kExpectedStartTag, nullptr);
    }
    AppendElement(0, 0);  // the placeholder element 0
    wchar_t* position = begin;
    if (!ParseElements(position, 0, 0)) {
        return false;
    }
    // Only a closing tag without its start tag stops the top level early.
    if (position < end_) {
        return SetError(kUnmatchedClosingTag, position);
    }
    return true;
}

// Parses the elements under `parent` up to its closing tag ("</", left for
// the caller) or, at the top level, up to the end of the text. `depth` is
// the number of elements open around `parent`'s children.
bool CXmlDocument::ParseElements(wchar_t*& position, uint32_t parent, uint32_t depth)
{
    if (depth >= kMaxNestingDepth) {
        return SetError(kNestedTooDeep, position);
    }
    uint32_t previous = 0;
    for (;;) {
        SkipWhitespace(position);
        if (position >= end_) {
            // Inside an element the end of the text means the document was cut.
            return parent == 0 ? true : SetError(kExpectedStartTag, nullptr);
        }
        if (*position != L'<') {
            return SetError(kExpectedStartTag, position);
        }
        if (position + 1 < end_ && position[1] == L'/') {
            return true;
        }
        *position++ = L'\0';
        SkipWhitespace(position);
        if (position < end_ && (*position == L'!' || *position == L'?')) {
            if (!SkipMarkupDeclaration(position)) {
                return false;
            }
            continue;
        }

        const uint32_t index = AppendElement(OffsetOf(position), parent);
        if (previous != 0) {
            elements_[previous].nextSibling = index;
        } else if (parent != 0) {
            elements_[parent].firstChild = index;
        }

        wchar_t* const name = position;
        SkipIdentifier(position);
        if (position >= end_) {
            return SetError(kElementNameError, name);
        }
        wchar_t* const nameEnd = position;
        if (!ParseAttributes(position)) {
            return false;
        }
        SkipWhitespace(position);
        if (StartsWith(position, end_, L"/>", 2)) {
            elements_[index].dataOffset = OffsetOf(position);
            *position = L'\0';
            position += 2;
        } else {
            if (position >= end_ || *position != L'>') {
                return SetError(kExpectedStartTagClosing, position);
            }
            ++position;
            elements_[index].dataOffset = OffsetOf(position);
            wchar_t* dataEnd = position;
            ParseData(position, dataEnd, L'<');
            if (position >= end_ || *position != L'<') {
                return SetError(kExpectedEndTagStart, position);
            }
            if (!StartsWith(position, end_, L"</", 2) && !ParseElements(position, index, depth + 1)) {
                return false;
            }
            *dataEnd = L'\0';
            if (!ParseClosingTag(position, name, static_cast<size_t>(nameEnd - name))) {
                return false;
            }
        }
        *nameEnd = L'\0';
        previous = index;
    }
}

// At "</": the closing name must repeat the element's name.
bool CXmlDocument::ParseClosingTag(wchar_t*& position, const wchar_t* name, size_t nameLength)
{
    *position = L'\0';
    position += 2;
    SkipWhitespace(position);
    if (!StartsWith(position, end_, name, nameLength)) {
        return SetError(kUnmatchedClosingTag, position);
    }
    position += nameLength;
    SkipWhitespace(position);
    if (position >= end_ || *position != L'>') {
        return SetError(kUnmatchedClosingTag, position);
    }
    ++position;
    return true;
}

// Comments and declarations ("<!" up to "->") and processing instructions
// ("<?" up to "?>") produce no element; one left open ends the document early.
bool CXmlDocument::SkipMarkupDeclaration(wchar_t*& position)
{
    const wchar_t* const mark = *position == L'!' ? L"->" : L"?>";
    const wchar_t* const close = FindMark(position, end_, mark);
    if (close == nullptr) {
        return SetError(kExpectedStartTagClosing, position);
    }
    position += (close - position) + 2;
    return true;
}

bool CXmlDocument::ParseAttributes(wchar_t*& position)
{
    if (*position == L'>' || StartsWith(position, end_, L"/>", 2)) {
        return true;
    }
    *position++ = L'\0';
    SkipWhitespace(position);
    while (position < end_ && *position != L'/' && *position != L'>') {
        wchar_t* const name = position;
        SkipIdentifier(position);
        wchar_t* const nameEnd = position;
        SkipWhitespace(position);
        // A nameless attribute could not be found again among the terminators.
        if (nameEnd == name || position >= end_ || *position != L'=') {
            return SetError(kAttributesError, position);
        }
        *position++ = L' ';
        *nameEnd = L'\0';
        SkipWhitespace(position);
        if (position >= end_ || *position != L'"') {
            return SetError(kExpectedAttributeValue, position < end_ ? position + 1 : nullptr);
        }
        ++position;
        wchar_t* valueEnd = position;
        if (!ParseData(position, valueEnd, L'"')) {
            return SetError(kAttributeStringError, position);
        }
        // The closing quote stays a separator even when entities shortened the value.
        if (valueEnd != position) {
            *position = L' ';
        }
        *valueEnd = L'\0';
        ++position;
        SkipWhitespace(position);
    }
    return true;
}

// Copies character data up to `terminator` onto `output`, which lags behind
// after entities; the gap is filled with blanks so that the buffer stays one
// readable string. False when the text ends first.
bool CXmlDocument::ParseData(wchar_t*& position, wchar_t*& output, wchar_t terminator)
{
    while (position < end_ && *position != terminator) {
        if (*position == L'&' && ParseEntity(position, output)) {
            continue;
        }
        *output++ = *position++;
    }
    for (wchar_t* fill = output; fill < position; ++fill) {
        *fill = L' ';
    }
    return position < end_;
}

bool CXmlDocument::ParseEntity(wchar_t*& position, wchar_t*& output)
{
    for (const NamedEntity& entity : kEntities) {
        if (StartsWith(position, end_, entity.text, entity.length)) {
            *output++ = entity.character;
            position += entity.length;
            return true;
        }
    }
    return false;
}

void CXmlDocument::SkipWhitespace(wchar_t*& position) const
{
    while (position < end_ && *position <= L' ') {
        ++position;
    }
}

void CXmlDocument::SkipIdentifier(wchar_t*& position) const
{
    while (position < end_ && IsIdentifierChar(*position)) {
        ++position;
    }
}

}  // namespace SkinUI
