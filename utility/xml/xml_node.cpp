/*
 * Implements a tree node that owns its children and keeps attributes in insertion order, looked up
 * by linear search.
 */
#include "utility/xml/xml_node.h"

namespace utility {

CXmlNode::CXmlNode(std::wstring name) : name_(std::move(name)) {}

CXmlNode::~CXmlNode()
{
    // Each descendant is detached before it dies and its children are
    // adopted here, so no destructor below this one has anything to recurse
    // into.
    while (!children_.empty()) {
        // Taken out of the vector first, because the appends below may reallocate children_.
        std::unique_ptr<CXmlNode> child = std::move(children_.back());
        children_.pop_back();
        for (std::unique_ptr<CXmlNode>& grandchild : child->children_) {
            children_.push_back(std::move(grandchild));
        }
        // Moving left null pointers behind. Were they kept, the child's own destructor would enter
        // its loop and dereference them.
        child->children_.clear();
    }
}

int CXmlNode::getChildCount() const { return static_cast<int>(children_.size()); }

// The node keeps ownership, so the pointer is valid only as long as the child lives.
CXmlNode* CXmlNode::getChild(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= children_.size()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)].get();
}

void CXmlNode::addChild(std::unique_ptr<CXmlNode> child)
{
    if (child) {
        children_.push_back(std::move(child));
    }
}

std::wstring CXmlNode::getAttribute(const std::wstring& name) const
{
    for (const Attribute& attribute : attributes_) {
        if (attribute.first == name) {
            return attribute.second;
        }
    }
    return std::wstring();
}

void CXmlNode::setAttribute(const std::wstring& name, const std::wstring& value)
{
    for (Attribute& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    attributes_.emplace_back(name, value);
}

}  // namespace utility
