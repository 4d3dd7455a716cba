/*
 * Parses a string bundle and merges its texts into a table that the caller owns, so entries
 * already there survive unless the bundle has the same id.
 */
#include "downloader/engine/install/language_bundle.h"

#include "utility/log/log.h"
#include "utility/xml/xml_tree.h"

#include <windows.h>

namespace engine {

bool loadLanguageBundle(const std::wstring& xml, LanguageTable& table)
{
    const int length = static_cast<int>(xml.size());
    WRITE_LOG(L"load language length %d", length);
    utility::CXmlTree tree;
    if (!tree.loadFromString(xml)) {
        WRITE_LOG(L"language load from string error. length:%d, error:%d", length,
                  static_cast<int>(::GetLastError()));
        return false;
    }
    const utility::CXmlNode* root = tree.getRoot();
    if (root == nullptr) {
        WRITE_LOG(L"load language error. root is null");
        return false;
    }
    // The table is first touched here, after both failure exits, which keeps it unchanged on
    // failure. A root without a usable "String" child still counts as success.
    for (int i = 0; i < root->getChildCount(); ++i) {
        const utility::CXmlNode* child = root->getChild(i);
        if (child->getName() != L"String") {
            continue;
        }
        const std::wstring id = child->getAttribute(L"id");
        const std::wstring text = child->getText();
        if (!id.empty() && !text.empty()) {
            table[id] = text;
        }
    }
    return true;
}

}  // namespace engine
