#pragma once

#include <map>
#include <string>

// The installer's own string bundle ("StringBundle" root, "String" children
// with an "id" attribute and their text).
namespace engine {

using LanguageTable = std::map<std::wstring, std::wstring>;

// Adds every "String" child with a non-empty id and text to the table (a
// later id overwrites an earlier one; other children are skipped). False,
// with the table unchanged, when the document does not parse or has no root.
bool loadLanguageBundle(const std::wstring& xml, LanguageTable& table);

}  // namespace engine
