#pragma once

#include <string_view>
#include <vector>

namespace utility::xml {

struct TagAttribute {
    std::wstring_view name;
    std::wstring_view rawValue;  // entities not yet decoded
};

struct StartTagContents {
    std::wstring_view name;
    std::vector<TagAttribute> attributes;  // in document order, repeats kept
};

// Reads the name and attributes of one start tag ("<name a='1' b=2 c>",
// the whole tag). Lenient like the rest of the reader: a bare value after
// '=' runs to the next blank or '>', and a name without '=' is its own value.
StartTagContents readStartTag(std::wstring_view tag);

// The name alone, without reading the attributes after it.
std::wstring_view readTagName(std::wstring_view tag);

}  // namespace utility::xml
