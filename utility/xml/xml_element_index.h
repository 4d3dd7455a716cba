#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace utility::xml {

// Where one element lies in the document and how it is linked to the others.
// Record 0 stands for the document itself; index 0 in a link means "none".
struct ElementRecord {
    uint32_t start = 0;           // offset of the element's '<'
    uint32_t length = 0;          // to the end of its end tag, or of its start tag
    uint32_t startTagLength = 0;
    uint32_t endTagLength = 0;    // 0: empty element, or one never ended
    uint32_t parent = 0;
    uint32_t firstChild = 0;
    uint32_t lastChild = 0;
    uint32_t nextSibling = 0;
};

// Elements may nest this deep (the root is level 1). A deeper document is
// refused as ill-formed: it is malformed or hostile input, never a string
// bundle, and the bound keeps every walk over the tree shallow.
constexpr size_t kMaxNestingDepth = 256;

// Offsets are 32-bit; a longer text is refused before it is looked at.
constexpr size_t kMaxDocumentLength = 0xFFFFFFF0u;

struct ElementIndex {
    std::vector<ElementRecord> records;  // empty until a document was indexed
    bool illFormed = true;

    // Records every element of text and whether the whole is well-formed:
    // one root element, every element closed by its own end tag, no
    // unrecognised or unfinished markup, nesting within kMaxNestingDepth.
    // Throws only std::bad_alloc.
    void build(std::wstring_view text);

    bool isWellFormed() const;
};

}  // namespace utility::xml
