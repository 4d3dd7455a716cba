#include "utility/xml/xml_node_scanner.h"

namespace utility::xml {

namespace {

constexpr std::wstring_view kCDataOpening = L"<![CDATA[";

// One scan: the text, where the node starts, and the node being described.
// Every look at a character goes through charAt/startsWith, which answer
// "no such character" beyond the end instead of reading past it.
struct ScanContext {
    std::wstring_view text;
    NodeSpan node;

    bool has(size_t position) const { return position < text.size(); }
    bool charIs(size_t position, wchar_t c) const { return has(position) && text[position] == c; }
    bool startsWith(size_t position, std::wstring_view prefix) const
    {
        return position <= text.size() && text.substr(position).substr(0, prefix.size()) == prefix;
    }
};

bool isQuote(wchar_t c) { return c == L'"' || c == L'\''; }

bool startsElementName(wchar_t c)
{
    // Everything from 'a' upwards counts, which takes in every non-ASCII
    // character without a table of name characters.
    return (c >= L'A' && c <= L'Z') || c >= L'a' || c == L'_' || c == L':';
}

bool endsStartTagName(wchar_t c) { return isXmlBlank(c) || c == L'/' || c == L'>'; }

void finishAt(ScanContext& ctx, NodeKind kind, size_t end)
{
    ctx.node.kind = kind;
    ctx.node.end = end;
}

void finishUnterminated(ScanContext& ctx) { finishAt(ctx, NodeKind::Error, ctx.text.size()); }

// The node runs up to and including the next terminator found from 'from'.
void finishAtTerminator(ScanContext& ctx, NodeKind kind, size_t from, std::wstring_view terminator)
{
    const size_t at = from <= ctx.text.size() ? ctx.text.find(terminator, from) : std::wstring_view::npos;
    if (at == std::wstring_view::npos) {
        finishUnterminated(ctx);
        return;
    }
    finishAt(ctx, kind, at + terminator.size());
}

size_t skipQuoted(const ScanContext& ctx, size_t openingQuote)
{
    const size_t closing = ctx.text.find(ctx.text[openingQuote], openingQuote + 1);
    return closing == std::wstring_view::npos ? ctx.text.size() : closing + 1;
}

void scanCharacterData(ScanContext& ctx)
{
    const size_t begin = ctx.node.begin;
    size_t end = ctx.text.find(L'<', begin);
    if (end == std::wstring_view::npos) {
        end = ctx.text.size();
    }
    bool blankOnly = true;
    for (size_t i = begin; i < end && blankOnly; ++i) {
        blankOnly = isXmlBlank(ctx.text[i]);
    }
    finishAt(ctx, blankOnly ? NodeKind::Whitespace : NodeKind::Text, end);
}

// "/>" makes an empty element only when the slash cannot belong to an
// unquoted value: it must follow the name, a blank or a closing quote.
bool closesEmptyElement(const ScanContext& ctx, size_t closingBracket)
{
    const size_t slash = closingBracket - 1;
    if (!ctx.charIs(slash, L'/')) {
        return false;
    }
    if (slash == ctx.node.partEnd) {
        return true;
    }
    const wchar_t before = ctx.text[slash - 1];
    return isXmlBlank(before) || isQuote(before);
}

void scanStartTag(ScanContext& ctx)
{
    size_t i = ctx.node.begin + 1;
    ctx.node.partBegin = i;
    while (ctx.has(i) && !endsStartTagName(ctx.text[i])) {
        ++i;
    }
    ctx.node.partEnd = i;

    // A '>' inside a quoted value does not end the tag; quotes count only
    // where a value starts, after '=' and optional blanks.
    bool valueMayStart = false;
    while (ctx.has(i)) {
        const wchar_t c = ctx.text[i];
        if (c == L'>') {
            ctx.node.emptyElement = closesEmptyElement(ctx, i);
            finishAt(ctx, NodeKind::StartTag, i + 1);
            return;
        }
        if (valueMayStart && isQuote(c)) {
            i = skipQuoted(ctx, i);
            valueMayStart = false;
            continue;
        }
        if (c == L'=') {
            valueMayStart = true;
        } else if (!isXmlBlank(c)) {
            valueMayStart = false;
        }
        ++i;
    }
    finishUnterminated(ctx);
}

void scanEndTag(ScanContext& ctx)
{
    size_t i = ctx.node.begin + 2;
    ctx.node.partBegin = i;
    while (ctx.has(i) && !isXmlBlank(ctx.text[i]) && ctx.text[i] != L'>') {
        ++i;
    }
    ctx.node.partEnd = i;
    finishAtTerminator(ctx, NodeKind::EndTag, i, L">");
}

void scanCData(ScanContext& ctx)
{
    // Only "<![C" is required to recognise the section; the content starts
    // after the full opening, or is empty when the section closes sooner.
    finishAtTerminator(ctx, NodeKind::CData, ctx.node.begin + 4, L"]]>");
    if (ctx.node.kind != NodeKind::CData) {
        return;
    }
    const size_t contentEnd = ctx.node.end - 3;
    const size_t contentBegin = ctx.node.begin + kCDataOpening.size();
    ctx.node.partBegin = contentBegin < contentEnd ? contentBegin : contentEnd;
    ctx.node.partEnd = contentEnd;
}

bool startsNestedDeclaration(const ScanContext& ctx, size_t position)
{
    return ctx.charIs(position, L'<') && ctx.charIs(position + 1, L'!') &&
           (ctx.charIs(position + 2, L'E') || ctx.charIs(position + 2, L'A') || ctx.charIs(position + 2, L'N'));
}

// Comments and processing instructions of an internal subset are skipped
// whole, so that an apostrophe or '>' inside them cannot end the DOCTYPE.
size_t skipSubsetCommentOrInstruction(const ScanContext& ctx, size_t position)
{
    const std::wstring_view terminator = ctx.startsWith(position, L"<!--") ? L"-->" : L"?>";
    const size_t at = ctx.text.find(terminator, position + 2);
    return at == std::wstring_view::npos ? ctx.text.size() : at + terminator.size();
}

void scanDoctype(ScanContext& ctx)
{
    bool insideNested = false;
    size_t i = ctx.node.begin + 2;
    while (ctx.has(i)) {
        const wchar_t c = ctx.text[i];
        if (isQuote(c)) {
            i = skipQuoted(ctx, i);
            continue;
        }
        if (!insideNested && (ctx.startsWith(i, L"<!--") || ctx.startsWith(i, L"<?"))) {
            i = skipSubsetCommentOrInstruction(ctx, i);
            continue;
        }
        if (!insideNested && startsNestedDeclaration(ctx, i)) {
            insideNested = true;
            i += 3;
            continue;
        }
        if (c == L'>') {
            if (!insideNested) {
                finishAt(ctx, NodeKind::Declaration, i + 1);
                return;
            }
            insideNested = false;
        }
        ++i;
    }
    finishUnterminated(ctx);
}

void scanBangMarkup(ScanContext& ctx)
{
    const size_t begin = ctx.node.begin;
    if (ctx.startsWith(begin, L"<!--")) {
        finishAtTerminator(ctx, NodeKind::Comment, begin + 4, L"-->");
    } else if (ctx.startsWith(begin, L"<![C")) {
        scanCData(ctx);
    } else if (ctx.startsWith(begin, L"<!D")) {
        scanDoctype(ctx);
    } else if (ctx.charIs(begin + 2, L'E') || ctx.charIs(begin + 2, L'A') || ctx.charIs(begin + 2, L'N')) {
        finishAtTerminator(ctx, NodeKind::Declaration, begin + 2, L">");
    } else {
        finishAtTerminator(ctx, NodeKind::Error, begin + 1, L">");
    }
}

void scanMarkup(ScanContext& ctx)
{
    const size_t begin = ctx.node.begin;
    if (!ctx.has(begin + 1)) {
        finishUnterminated(ctx);
        return;
    }
    const wchar_t next = ctx.text[begin + 1];
    if (startsElementName(next)) {
        scanStartTag(ctx);
    } else if (next == L'/') {
        scanEndTag(ctx);
    } else if (next == L'?') {
        finishAtTerminator(ctx, NodeKind::ProcessingInstruction, begin + 2, L"?>");
    } else if (next == L'!') {
        scanBangMarkup(ctx);
    } else {
        finishAtTerminator(ctx, NodeKind::Error, begin + 1, L">");
    }
}

}  // namespace

bool isXmlBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

NodeSpan scanNode(std::wstring_view text, size_t offset)
{
    ScanContext ctx{text, NodeSpan{}};
    ctx.node.begin = offset < text.size() ? offset : text.size();
    ctx.node.end = ctx.node.begin;
    if (!ctx.has(ctx.node.begin)) {
        return ctx.node;  // EndOfDocument
    }
    if (text[ctx.node.begin] == L'<') {
        scanMarkup(ctx);
    } else {
        scanCharacterData(ctx);
    }
    return ctx.node;
}

}  // namespace utility::xml
