/*
 * Turns entity and character references into the characters they stand for, in one left-to-right
 * pass. At each '&' the decoders are tried in turn. One that succeeds appends to the output and
 * moves the read position past the ';'; one that fails leaves both untouched, so the loop can copy
 * the '&' as an ordinary character. Output is not scanned again, so "&amp;lt;" yields "&lt;" and
 * not '<'.
 */
#include "utility/xml/xml_entities.h"

#include <cstdint>

namespace utility::xml {

namespace {

constexpr size_t kReferenceWindow = 7;  // characters after "&#"/"&#x" that may hold the ';'
constexpr uint32_t kLastCodePoint = 0x10FFFF;

struct NamedEntity {
    std::wstring_view nameAndSemicolon;
    wchar_t character;
};

constexpr NamedEntity kNamedEntities[] = {
    {L"lt;", L'<'}, {L"amp;", L'&'}, {L"gt;", L'>'}, {L"apos;", L'\''}, {L"quot;", L'"'},
};

// One decoding pass: the input, the read position (always at an '&' when a
// reference is tried) and the output built so far.
struct DecodeContext {
    std::wstring_view text;
    size_t position = 0;
    std::wstring out;
};

bool decodeNamedEntity(DecodeContext& ctx)
{
    const std::wstring_view rest = ctx.text.substr(ctx.position + 1);
    for (const NamedEntity& entity : kNamedEntities) {
        // substr clamps at the end of the text, so a cut-off name simply fails to compare equal.
        if (rest.substr(0, entity.nameAndSemicolon.size()) == entity.nameAndSemicolon) {
            ctx.out.push_back(entity.character);
            ctx.position += 1 + entity.nameAndSemicolon.size();
            return true;
        }
    }
    return false;
}

int digitValue(wchar_t c, bool hexadecimal)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (hexadecimal && c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (hexadecimal && c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

void appendCodePoint(std::wstring& out, uint32_t value)
{
    if (value <= 0xFFFF) {
        out.push_back(static_cast<wchar_t>(value));
        return;
    }
    // U+1F600 leaves 0xF600 here, which gives 0xD83D and then 0xDE00.
    value -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (value >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (value & 0x3FF)));
}

bool decodeNumericReference(DecodeContext& ctx)
{
    const std::wstring_view rest = ctx.text.substr(ctx.position + 1);
    if (rest.empty() || rest[0] != L'#') {
        return false;
    }
    const bool hexadecimal = rest.size() > 1 && rest[1] == L'x';
    const size_t digitsBegin = hexadecimal ? 2 : 1;
    // For "&#x10FFFF;" the window is nine characters of rest and the ';' sits at index 8, the last
    // one. A seventh digit, even a leading zero, pushes it out.
    const size_t semicolon = rest.substr(0, digitsBegin + kReferenceWindow).find(L';', digitsBegin);
    if (semicolon == std::wstring_view::npos) {
        return false;
    }
    // At most six digits fit before the ';', so the value cannot overflow.
    uint32_t value = 0;
    for (size_t i = digitsBegin; i < semicolon; ++i) {
        const int digit = digitValue(rest[i], hexadecimal);
        // "&#65x;" still yields 'A', and without a leading digit the value stays 0 and is refused
        // below.
        if (digit < 0) {
            break;
        }
        value = value * (hexadecimal ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    if (value == 0 || value > kLastCodePoint) {
        return false;
    }
    appendCodePoint(ctx.out, value);
    // Counts the '&', what precedes the ';', and the ';' itself: 1 + 3 + 1 for "&#65;".
    ctx.position += 1 + semicolon + 1;
    return true;
}

}  // namespace

std::wstring decodeEntities(std::wstring_view text)
{
    DecodeContext ctx{text, 0, std::wstring()};
    // A reference is longer than what it decodes to, so this capacity suffices.
    ctx.out.reserve(text.size());
    while (ctx.position < text.size()) {
        const wchar_t c = text[ctx.position];
        if (c == L'&' && (decodeNamedEntity(ctx) || decodeNumericReference(ctx))) {
            continue;
        }
        ctx.out.push_back(c);
        ++ctx.position;
    }
    return std::move(ctx.out);
}

}  // namespace utility::xml
