/*
 * Walks a document by record numbers from the element index and cuts names, attributes and text
 * out of the stored string when asked. setDoc replaces the string, rebuilds the index and resets
 * the cursor; until then there is nothing to walk. The cursor is three record numbers in which 0
 * means none, or the document itself in the case of the parent. Index offsets and the cached start
 * tag refer to the stored string, so they must change together with it.
 */
#include "utility/xml/xml_parser.h"

#include <new>
#include <unordered_set>

#include "utility/xml/xml_entities.h"
#include "utility/xml/xml_node_scanner.h"

namespace utility {

namespace {

// Text of an element without child elements that holds markup: its text
// runs and CDATA contents in order; comments, instructions and blank runs
// between them are left out.
std::wstring joinCharacterData(std::wstring_view content)
{
    std::wstring data;
    size_t offset = 0;
    for (;;) {
        const xml::NodeSpan node = xml::scanNode(content, offset);
        if (node.kind == xml::NodeKind::EndOfDocument) {
            break;
        }
        if (node.kind == xml::NodeKind::Text) {
            // Only text runs are decoded; CDATA content is taken literally, so "&amp;" inside a
            // section stays five characters.
            data += xml::decodeEntities(content.substr(node.begin, node.end - node.begin));
        } else if (node.kind == xml::NodeKind::CData) {
            data += content.substr(node.partBegin, node.partEnd - node.partBegin);
        }
        offset = node.end;
    }
    return data;
}

}  // namespace

bool CXmlParser::setDoc(const std::wstring& document)
{
    // Dropped before document_ changes: the cached views point into the old text, and an element
    // of the new document may carry the same number.
    cachedTagElement_ = 0;
    cachedTag_ = xml::StartTagContents();
    try {
        document_ = document;
        parseDocument();
    } catch (const std::bad_alloc&) {
        // Too large to index: refused like any other unreadable document.
        document_.clear();
        // A fresh index has no records and counts as ill-formed, so the call returns false and
        // findElem finds nothing.
        index_ = xml::ElementIndex();
    }
    resetCursor();
    return isWellFormed();
}

void CXmlParser::parseDocument() { index_.build(document_); }

void CXmlParser::resetCursor()
{
    parent_ = 0;
    current_ = 0;
    child_ = 0;
}

bool CXmlParser::isWellFormed() const { return index_.isWellFormed(); }

bool CXmlParser::findElem(const std::wstring& name)
{
    if (index_.records.empty()) {
        return false;
    }
    const auto& records = index_.records;
    // The search starts after the current element, which is itself not tested. In
    // "<r><a/><b/><a/></r>", inside r, findElem("a") stops at the first a, then at the last, then
    // returns false and stays there.
    uint32_t candidate = current_ != 0 ? records[current_].nextSibling : records[parent_].firstChild;
    for (; candidate != 0; candidate = records[candidate].nextSibling) {
        if (name.empty() || xml::readTagName(startTagOf(candidate)) == name) {
            current_ = candidate;
            // The remembered child belonged to the element just left.
            child_ = 0;
            return true;
        }
    }
    return false;
}

bool CXmlParser::intoElem()
{
    if (current_ == 0) {
        return false;
    }
    // With r as record 1 and its child a as record 2, entering r gives parent 1 and no current
    // element. After findElem reaches 2, outOfElem restores current 1 and remembers 2, so entering
    // r again lands directly on a.
    parent_ = current_;
    current_ = child_;
    child_ = 0;
    return true;
}

bool CXmlParser::outOfElem()
{
    // Parent 0 is the document, which cannot become the current element.
    if (parent_ == 0) {
        return false;
    }
    child_ = current_;
    current_ = parent_;
    parent_ = index_.records[parent_].parent;
    return true;
}

std::wstring CXmlParser::getTagName() const
{
    if (current_ == 0) {
        return std::wstring();
    }
    return std::wstring(xml::readTagName(startTagOf(current_)));
}

std::wstring CXmlParser::getAttribName(int index) const
{
    if (current_ == 0 || index < 0) {
        return std::wstring();
    }
    const xml::StartTagContents& tag = currentStartTag();
    if (static_cast<size_t>(index) >= tag.attributes.size()) {
        return std::wstring();
    }
    return std::wstring(tag.attributes[static_cast<size_t>(index)].name);
}

std::wstring CXmlParser::getAttrib(const std::wstring& name) const
{
    if (current_ == 0) {
        return std::wstring();
    }
    for (const xml::TagAttribute& attribute : currentStartTag().attributes) {
        if (attribute.name == name) {
            return xml::decodeEntities(attribute.rawValue);
        }
    }
    return std::wstring();
}

std::vector<std::pair<std::wstring, std::wstring>> CXmlParser::getAttribs() const
{
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    if (current_ == 0) {
        return attributes;
    }
    const xml::StartTagContents& tag = currentStartTag();
    attributes.reserve(tag.attributes.size());
    std::unordered_set<std::wstring_view> seen;
    for (const xml::TagAttribute& attribute : tag.attributes) {
        // insert reports false for a name already seen, which keeps the first value, and the set
        // holds views, so no name is copied for the check.
        if (seen.insert(attribute.name).second) {
            attributes.emplace_back(attribute.name, xml::decodeEntities(attribute.rawValue));
        }
    }
    return attributes;
}

std::wstring CXmlParser::getData() const
{
    if (current_ == 0) {
        return std::wstring();
    }
    const xml::ElementRecord& element = index_.records[current_];
    // An end tag length of 0 covers both "<a/>" and an element that was never ended.
    if (element.firstChild != 0 || element.endTagLength == 0) {
        return std::wstring();
    }
    const std::wstring_view content = contentOf(current_);
    // Without a '<' the content is a single run and is returned even when blank: "<a> </a>" gives
    // one space, whereas "<a> <!--x--> </a>" goes through the join and gives nothing.
    if (content.find(L'<') == std::wstring_view::npos) {
        return xml::decodeEntities(content);
    }
    return joinCharacterData(content);
}

std::wstring CXmlParser::unescapeText(std::wstring_view text) { return xml::decodeEntities(text); }

std::wstring_view CXmlParser::startTagOf(uint32_t element) const
{
    const xml::ElementRecord& record = index_.records[element];
    return std::wstring_view(document_).substr(record.start, record.startTagLength);
}

const xml::StartTagContents& CXmlParser::currentStartTag() const
{
    // The returned reference is overwritten once another element's tag is read, so it should not
    // be held across cursor moves.
    if (cachedTagElement_ != current_) {
        cachedTag_ = xml::readStartTag(startTagOf(current_));
        cachedTagElement_ = current_;
    }
    return cachedTag_;
}

std::wstring_view CXmlParser::contentOf(uint32_t element) const
{
    const xml::ElementRecord& record = index_.records[element];
    // For "<a>hi</a>" this is 9 - 3 - 4 = 2, starting 3 characters after the '<'.
    const size_t contentLength = record.length - record.startTagLength - record.endTagLength;
    return std::wstring_view(document_).substr(record.start + record.startTagLength, contentLength);
}

}  // namespace utility
