#include "utility/xml/xml_start_tag.h"

#include "utility/xml/xml_node_scanner.h"

namespace utility::xml {

namespace {

constexpr size_t kNoPendingName = static_cast<size_t>(-1);

// One pass over a tag: the tag text, the read position, what has been read,
// the attribute still waiting for a value and whether a '=' was seen for it.
struct TagReadContext {
    std::wstring_view tag;
    size_t position = 1;  // after '<'
    StartTagContents contents;
    bool nameRead = false;
    size_t pendingAttribute = kNoPendingName;
    bool valueExpected = false;
};

bool endsWord(wchar_t c)
{
    return isXmlBlank(c) || c == L'=' || c == L'>' || c == L'/' || c == L'?';
}

bool endsBareValue(wchar_t c) { return isXmlBlank(c) || c == L'>'; }

template <typename Predicate>
std::wstring_view readUntil(TagReadContext& ctx, Predicate stops)
{
    const size_t begin = ctx.position;
    while (ctx.position < ctx.tag.size() && !stops(ctx.tag[ctx.position])) {
        ++ctx.position;
    }
    return ctx.tag.substr(begin, ctx.position - begin);
}

std::wstring_view readQuoted(TagReadContext& ctx)
{
    const wchar_t quote = ctx.tag[ctx.position];
    ++ctx.position;
    const std::wstring_view value = readUntil(ctx, [quote](wchar_t c) { return c == quote; });
    if (ctx.position < ctx.tag.size()) {
        ++ctx.position;  // the closing quote
    }
    return value;
}

void giveValue(TagReadContext& ctx, std::wstring_view value)
{
    if (ctx.valueExpected && ctx.pendingAttribute != kNoPendingName) {
        ctx.contents.attributes[ctx.pendingAttribute].rawValue = value;
        ctx.pendingAttribute = kNoPendingName;
    }
    ctx.valueExpected = false;
}

void readWord(TagReadContext& ctx)
{
    if (ctx.valueExpected) {
        giveValue(ctx, readUntil(ctx, endsBareValue));
        return;
    }
    const std::wstring_view word = readUntil(ctx, endsWord);
    if (!ctx.nameRead) {
        ctx.contents.name = word;
        ctx.nameRead = true;
        return;
    }
    ctx.contents.attributes.push_back(TagAttribute{word, word});
    ctx.pendingAttribute = ctx.contents.attributes.size() - 1;
}

void readEquals(TagReadContext& ctx)
{
    ++ctx.position;
    if (ctx.pendingAttribute != kNoPendingName) {
        // "name=" with nothing after it has an empty value, not its own name.
        ctx.contents.attributes[ctx.pendingAttribute].rawValue = std::wstring_view();
        ctx.valueExpected = true;
    }
}

}  // namespace

StartTagContents readStartTag(std::wstring_view tag)
{
    TagReadContext ctx;
    ctx.tag = tag;
    while (ctx.position < tag.size()) {
        const wchar_t c = tag[ctx.position];
        if (isXmlBlank(c)) {
            ++ctx.position;
        } else if (c == L'>' || (!ctx.valueExpected && (c == L'/' || c == L'?'))) {
            break;
        } else if (c == L'=') {
            readEquals(ctx);
        } else if (c == L'"' || c == L'\'') {
            giveValue(ctx, readQuoted(ctx));
        } else {
            readWord(ctx);
        }
    }
    return std::move(ctx.contents);
}

std::wstring_view readTagName(std::wstring_view tag)
{
    // A start tag's name begins right after '<' (the scanner saw to that).
    TagReadContext ctx;
    ctx.tag = tag;
    return readUntil(ctx, endsWord);
}

}  // namespace utility::xml
