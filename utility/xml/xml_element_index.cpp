#include "utility/xml/xml_element_index.h"

#include "utility/xml/xml_node_scanner.h"

namespace utility::xml {

namespace {

constexpr uint32_t kDocumentRecord = 0;

// One indexing pass: the text, the table being filled, the elements still
// open (innermost last, the document record at the bottom) and the verdict.
struct IndexContext {
    std::wstring_view text;
    std::vector<ElementRecord>& records;
    std::vector<uint32_t> open;
    bool illFormed = false;
};

uint32_t toOffset(size_t value) { return static_cast<uint32_t>(value); }

void appendChild(IndexContext& ctx, uint32_t parent, uint32_t child)
{
    ElementRecord& parentRecord = ctx.records[parent];
    if (parentRecord.firstChild == 0) {
        parentRecord.firstChild = child;
    } else {
        ctx.records[parentRecord.lastChild].nextSibling = child;
    }
    parentRecord.lastChild = child;
}

// Returns false when the element would nest too deep; indexing stops there.
bool openElement(IndexContext& ctx, const NodeSpan& node)
{
    if (ctx.open.size() > kMaxNestingDepth) {
        ctx.illFormed = true;
        return false;
    }
    const uint32_t index = toOffset(ctx.records.size());
    ElementRecord record;
    record.start = toOffset(node.begin);
    record.startTagLength = toOffset(node.end - node.begin);
    record.length = record.startTagLength;  // until its end tag is seen
    record.parent = ctx.open.back();
    ctx.records.push_back(record);
    appendChild(ctx, record.parent, index);
    if (!node.emptyElement) {
        ctx.open.push_back(index);
    }
    return true;
}

// An element left open keeps only its start tag; what was read inside it
// moves up to follow it, as if it had been empty.
void closeNeverEnded(IndexContext& ctx, uint32_t index)
{
    ctx.illFormed = true;
    ElementRecord& record = ctx.records[index];
    if (record.firstChild == 0) {
        return;
    }
    for (uint32_t child = record.firstChild; child != 0; child = ctx.records[child].nextSibling) {
        ctx.records[child].parent = record.parent;
    }
    ctx.records[record.lastChild].nextSibling = record.nextSibling;
    record.nextSibling = record.firstChild;
    ElementRecord& parentRecord = ctx.records[record.parent];
    if (parentRecord.lastChild == index) {
        parentRecord.lastChild = record.lastChild;
    }
    record.firstChild = 0;
    record.lastChild = 0;
}

void closeOpenElementsAbove(IndexContext& ctx, size_t keep)
{
    while (ctx.open.size() > keep) {
        closeNeverEnded(ctx, ctx.open.back());
        ctx.open.pop_back();
    }
}

// Besides an exact name, a start-tag name that goes on past the end tag's
// name with '=', '[' or ']' matches too (the tag reader ends names there).
bool endTagCloses(const IndexContext& ctx, const ElementRecord& element, std::wstring_view endName)
{
    if (endName.empty()) {
        return false;
    }
    const std::wstring_view startTag = ctx.text.substr(element.start + 1, element.startTagLength - 1);
    if (startTag.substr(0, endName.size()) != endName || startTag.size() <= endName.size()) {
        return false;
    }
    const wchar_t after = startTag[endName.size()];
    return isXmlBlank(after) || after == L'/' || after == L'>' || after == L'=' || after == L'[' ||
           after == L']';
}

void closeElement(IndexContext& ctx, const NodeSpan& node)
{
    const std::wstring_view endName = ctx.text.substr(node.partBegin, node.partEnd - node.partBegin);
    for (size_t depth = ctx.open.size() - 1; depth > 0; --depth) {
        ElementRecord& element = ctx.records[ctx.open[depth]];
        if (!endTagCloses(ctx, element, endName)) {
            continue;
        }
        element.length = toOffset(node.end - element.start);
        element.endTagLength = toOffset(node.end - node.begin);
        closeOpenElementsAbove(ctx, depth + 1);
        ctx.open.pop_back();
        return;
    }
    ctx.illFormed = true;
}

}  // namespace

void ElementIndex::build(std::wstring_view text)
{
    records.clear();
    illFormed = true;
    if (text.size() > kMaxDocumentLength) {
        return;
    }
    records.reserve(text.size() / 64 + 8);
    ElementRecord document;
    document.length = toOffset(text.size());
    records.push_back(document);

    IndexContext ctx{text, records, {kDocumentRecord}};
    size_t offset = 0;
    for (;;) {
        const NodeSpan node = scanNode(text, offset);
        if (node.kind == NodeKind::EndOfDocument) {
            closeOpenElementsAbove(ctx, 1);
            break;
        }
        if (node.kind == NodeKind::StartTag && !openElement(ctx, node)) {
            break;
        }
        if (node.kind == NodeKind::EndTag) {
            closeElement(ctx, node);
        } else if (node.kind == NodeKind::Error) {
            ctx.illFormed = true;
        }
        offset = node.end;
    }
    illFormed = ctx.illFormed;
}

bool ElementIndex::isWellFormed() const
{
    if (records.size() < 2 || illFormed) {
        return false;
    }
    const uint32_t root = records[kDocumentRecord].firstChild;
    return root != 0 && records[root].nextSibling == 0;
}

}  // namespace utility::xml
