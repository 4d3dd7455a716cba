#pragma once

#include <map>
#include <string>

namespace testing_support {

// A string bundle as the skin ships them: XML declaration, CRLF lines, the
// "StringBundle" root with its "ver" attribute, "String" children with an
// "id", comments, entities and non-ASCII text, one element that is not a
// "String", one "String" with an empty text and one id given twice.
const std::wstring& languageBundleDocument();

// The id-to-text table the language loader keeps from that document:
// "String" children with a non-empty id and text, later ids overriding.
const std::map<std::wstring, std::wstring>& languageBundleExpectedTable();

// Offset just past the root's end tag: a prefix of the document is
// well-formed exactly when it reaches this far.
size_t languageBundleRootEnd();

}  // namespace testing_support
