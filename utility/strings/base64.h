#pragma once

#include <cstddef>
#include <string>

// Standard base64 (RFC 4648 alphabet with "+" and "/", "=" padding, no line
// breaks).
namespace utility::usystem {

std::string base64Encode(const void* bytes, std::size_t count);

// Decodes up to the end, the first "=" or the first character outside the
// alphabet, whichever comes first; the rest is ignored. A final group of two
// or three characters gives one or two bytes, a lone leftover character none.
// Never fails.
std::string base64Decode(const std::string& text);

// An ASCII letter, digit, "+" or "/".
bool isBase64Char(char c);

}  // namespace utility::usystem
