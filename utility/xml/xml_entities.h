#pragma once

#include <string>
#include <string_view>

namespace utility::xml {

// Replaces the five named entities and numeric character references
// ("&#65;", "&#x41;") in text. A numeric reference needs its ';' within the
// seven characters after "&#" or "&#x"; its leading digits give the value.
// Anything that is not such a reference (an unknown name, a value of 0 or
// above U+10FFFF, a missing ';') stays in the text as written. Values above
// U+FFFF become a surrogate pair.
std::wstring decodeEntities(std::wstring_view text);

}  // namespace utility::xml
