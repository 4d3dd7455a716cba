#pragma once

#include <rapidjson/allocators.h>
#include <rapidjson/document.h>

#include <string>

// The JSON value type of the request and report bodies: strings it holds are
// heap copies owned by the value (C allocator), so a value can be filled from
// temporaries and outlive them.
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<>, rapidjson::CrtAllocator>;

// Replaces `out` with the UTF-8 form of the NUL-terminated `text` (null reads
// as empty) and returns it. Each UTF-16 code unit is encoded on its own, so a
// surrogate pair becomes two three-byte sequences, as the receiving services
// have always been sent.
std::string& wideToUtf8(std::string& out, const wchar_t* text);

// Frees what `value` held and makes it an owned string holding the UTF-8
// form of `text` (see wideToUtf8).
JsonValue& setJsonString(JsonValue& value, const wchar_t* text);
