#pragma once

#include <memory>
#include <string>

#include "utility/xml/xml_node.h"

namespace utility {

class CXmlParser;

// An XML document read into a tree of CXmlNode. The root keeps its name
// and attributes; every element below it also keeps its text.
class CXmlTree {
public:
    CXmlTree();
    ~CXmlTree();

    CXmlTree(const CXmlTree&) = delete;
    CXmlTree& operator=(const CXmlTree&) = delete;

    // Rebuilds the tree from a well-formed document and answers true; a
    // document that is not well-formed (see CXmlParser) is refused whole:
    // false, and the tree stays as it was.
    bool loadFromString(const std::wstring& document);
    void clear();
    // Null while the tree is empty.
    CXmlNode* getRoot() const { return root_.get(); }

private:
    static std::unique_ptr<CXmlNode> build(CXmlParser& parser);
    static std::unique_ptr<CXmlNode> createRootNode(const CXmlParser& parser);
    static std::unique_ptr<CXmlNode> createNode(const CXmlParser& parser);
    static void addChildren(CXmlParser& parser, CXmlNode& parent);

    std::unique_ptr<CXmlNode> root_;
};

}  // namespace utility
