#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace utility {

// One element of an XML tree: name, text, attributes in document order and
// the child elements it owns.
class CXmlNode {
public:
    using Attribute = std::pair<std::wstring, std::wstring>;

    explicit CXmlNode(std::wstring name = std::wstring());
    // Frees the subtree without recursion, so any depth is safe.
    ~CXmlNode();

    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    std::wstring getName() const { return name_; }
    std::wstring getText() const { return text_; }
    void setText(std::wstring text) { text_ = std::move(text); }

    int getChildCount() const;
    // Null for an index below 0 or at least the count.
    CXmlNode* getChild(int index) const;
    // Appends; a null child is ignored.
    void addChild(std::unique_ptr<CXmlNode> child);

    // Value of the attribute of that name (exact comparison); empty when
    // absent.
    std::wstring getAttribute(const std::wstring& name) const;
    // Replaces the value of an attribute of that name, else appends one.
    void setAttribute(const std::wstring& name, const std::wstring& value);
    // Replaces every attribute at once. The names are taken to be distinct
    // (as CXmlParser::getAttribs gives them): nothing is compared, so a wide
    // tag is stored in one step instead of one search per attribute.
    void setAttributes(std::vector<Attribute> attributes) { attributes_ = std::move(attributes); }
    const std::vector<Attribute>& getAttributes() const { return attributes_; }

private:
    std::wstring name_;
    std::wstring text_;
    std::vector<Attribute> attributes_;
    std::vector<std::unique_ptr<CXmlNode>> children_;
};

}  // namespace utility
