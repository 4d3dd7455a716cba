#pragma once

#include <string>

#include "ui/core/markup/xml_document.h"

namespace testing_support {

// The tree under an element as one line: name, attributes in braces, children
// in brackets, siblings after commas, e.g. Window{size=1,2}[Button{text=a}].
// Reads every name and value the element handles give, so a walk over a
// broken tree faults rather than passes.
std::wstring DumpElements(const SkinUI::CXmlElement& first);
std::wstring DumpDocument(const SkinUI::CXmlDocument& document);

std::wstring ErrorMessageOf(const SkinUI::CXmlDocument& document);
std::wstring ErrorLocationOf(const SkinUI::CXmlDocument& document);

// The bytes of a text in the given form.
std::string Utf8Bytes(const std::wstring& text, bool withMark);
std::string Utf16Bytes(const std::wstring& text, bool bigEndian);

}  // namespace testing_support
