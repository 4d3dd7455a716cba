#pragma once

#include <cstddef>
#include <string_view>

// Splits UTF-16 XML text into nodes, one at a time. The reader is
// non-validating: it finds where each node starts and ends and what kind it
// is, and leaves meaning (nesting, entities, attributes) to its callers.

namespace utility::xml {

enum class NodeKind {
    EndOfDocument,
    Whitespace,
    Text,
    StartTag,
    EndTag,
    ProcessingInstruction,
    Comment,
    CData,
    Declaration,
    Error,  // markup that is not recognised or not finished before the end
};

struct NodeSpan {
    NodeKind kind = NodeKind::EndOfDocument;
    size_t begin = 0;  // first character of the node
    size_t end = 0;    // one past its last character; > begin except at the end
    // StartTag and EndTag: the name; CData: the content between the brackets.
    size_t partBegin = 0;
    size_t partEnd = 0;
    bool emptyElement = false;  // StartTag closed with "/>"
};

// Blank, tab, line feed or carriage return.
bool isXmlBlank(wchar_t c);

// The node that starts at offset (offset <= text.size()). Never reads outside
// text; markup cut off by the end of text is an Error node reaching the end.
NodeSpan scanNode(std::wstring_view text, size_t offset);

}  // namespace utility::xml
