/*
 * Reads XML text into a tree of nodes by walking a parser over it. A load checks the document,
 * makes the root from the first element found, then goes down depth first, attaching each element
 * to its parent before reading its children. The build steps share the parser's position, so their
 * order matters.
 */
#include "utility/xml/xml_tree.h"

#include <new>

#include "utility/xml/xml_parser.h"

namespace utility {

CXmlTree::CXmlTree() = default;
CXmlTree::~CXmlTree() = default;

bool CXmlTree::loadFromString(const std::wstring& document)
{
    try {
        CXmlParser parser;
        if (!parser.setDoc(document)) {
            return false;
        }
        std::unique_ptr<CXmlNode> root = build(parser);
        if (!root) {
            return false;
        }
        // Replaced only once the whole build has succeeded, so an earlier return or exception
        // leaves the old tree untouched.
        root_ = std::move(root);
        return true;
    } catch (const std::bad_alloc&) {
        // The new tree did not fit; the old one is still in place.
        return false;
    }
}

void CXmlTree::clear() { root_.reset(); }

std::unique_ptr<CXmlNode> CXmlTree::build(CXmlParser& parser)
{
    if (!parser.findElem()) {
        return nullptr;
    }
    std::unique_ptr<CXmlNode> root = createRootNode(parser);
    parser.intoElem();
    addChildren(parser, *root);
    return root;
}

std::unique_ptr<CXmlNode> CXmlTree::createRootNode(const CXmlParser& parser)
{
    auto node = std::make_unique<CXmlNode>(parser.getTagName());
    // A repeated attribute comes once, with its first value.
    node->setAttributes(parser.getAttribs());
    return node;
}

std::unique_ptr<CXmlNode> CXmlTree::createNode(const CXmlParser& parser)
{
    std::unique_ptr<CXmlNode> node = createRootNode(parser);
    node->setText(parser.getData());
    return node;
}

// Recursion is bounded by the parser's nesting limit.
void CXmlTree::addChildren(CXmlParser& parser, CXmlNode& parent)
{
    while (parser.findElem()) {
        std::unique_ptr<CXmlNode> node = createNode(parser);
        // Taken before the move, which leaves node null; the recursion below still needs the
        // element.
        CXmlNode& added = *node;
        parent.addChild(std::move(node));
        parser.intoElem();
        addChildren(parser, added);
        // Undoes intoElem, so the next findElem looks for a sibling at this level.
        parser.outOfElem();
    }
}

}  // namespace utility
