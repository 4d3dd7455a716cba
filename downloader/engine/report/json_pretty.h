#pragma once

#include "utility/strings/json_string.h"

#include <string>

// The request bodies the engine writes itself: the services get them from
// rapidjson's pretty writer with four blanks per level.
namespace engine {

std::string writePrettyJson(const JsonValue& value);

// An owned JSON string holding the UTF-8 form of text (see setJsonString).
JsonValue jsonString(const std::wstring& text);

}  // namespace engine
