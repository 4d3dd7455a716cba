#pragma once

#include <string>

#include "utility/xml/xml_parser.h"

namespace testing_support {

// Visits every element the parser's cursor can reach from where it stands
// (setDoc leaves it before the root), reading each one's name, attributes
// and text, and returns them as one line per element, indented by depth.
// Also checks that leaving an element returns to it; a broken round trip is
// reported as a line starting with "!".
std::wstring walkAllElements(utility::CXmlParser& parser);

}  // namespace testing_support
