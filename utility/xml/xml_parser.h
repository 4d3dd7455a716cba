#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utility/xml/xml_element_index.h"
#include "utility/xml/xml_start_tag.h"

namespace utility {

// A small non-validating XML reader over UTF-16 text. It indexes where the
// elements lie and reads names, attributes and text out of the document on
// demand, decoding entity references as it goes.
//
// A cursor moves over the elements: the parent whose children are being
// walked, the current element and, per parent, the child to resume at.
// Navigation that has nowhere to go answers false and leaves the cursor as
// it was. Queries on an ill-formed document stay safe (the index then holds
// what could be read), but only a well-formed one gives meaningful answers.
//
// Malformed input: besides missing, mismatched or unfinished markup, a
// document nesting elements deeper than xml::kMaxNestingDepth (256) is
// refused, as is one that does not fit in memory.
class CXmlParser {
public:
    // Stores and indexes document; true when it is well-formed. The cursor
    // is then before the root element.
    bool setDoc(const std::wstring& document);
    bool isWellFormed() const;

    // Moves to the next element at the current level (the first one when
    // none is current), or with a name to the next one of that tag name.
    bool findElem(const std::wstring& name = std::wstring());
    // The current element becomes the parent; its remembered child, if any,
    // becomes current (after findElem none is, so findElem finds the first).
    bool intoElem();
    // The parent becomes current again, remembering the child we were at.
    bool outOfElem();

    std::wstring getTagName() const;
    // Name of the index-th attribute of the current element (from 0); empty
    // when there is none.
    std::wstring getAttribName(int index) const;
    // Decoded value of the first attribute of that name; empty when absent.
    std::wstring getAttrib(const std::wstring& name) const;
    // Every attribute of the current element in document order with its
    // decoded value; a name repeated later in the tag is left out, since
    // getAttrib answers its first value. Empty when no element is current.
    std::vector<std::pair<std::wstring, std::wstring>> getAttribs() const;
    // The current element's text: empty for an element with child elements
    // or an empty element; otherwise its character data and CDATA contents
    // joined, without comments or processing instructions, not trimmed.
    std::wstring getData() const;

    static std::wstring unescapeText(std::wstring_view text);

private:
    void parseDocument();
    void resetCursor();
    std::wstring_view startTagOf(uint32_t element) const;
    // The current element's start tag, read once however many of its
    // attributes are asked for (a caller walking N attributes would
    // otherwise read the tag N times). Only while an element is current.
    const xml::StartTagContents& currentStartTag() const;
    std::wstring_view contentOf(uint32_t element) const;

    std::wstring document_;
    uint32_t parent_ = 0;
    uint32_t current_ = 0;
    uint32_t child_ = 0;
    xml::ElementIndex index_;
    // Views into document_; element 0 means nothing is cached.
    mutable uint32_t cachedTagElement_ = 0;
    mutable xml::StartTagContents cachedTag_;
};

}  // namespace utility
