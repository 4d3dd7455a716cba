/*
 * Turns wide text into UTF-8 one code unit at a time and stores it as a JSON string; setJsonString
 * converts into a local buffer that the value then copies.
 */
#include "utility/strings/json_string.h"

namespace {

void appendCodeUnit(std::string& out, unsigned unit)
{
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        // Example: 0x20AC gives 0xE2 0x82 0xAC, from its top 4, middle 6 and low 6 bits.
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

}  // namespace

std::string& wideToUtf8(std::string& out, const wchar_t* text)
{
    out.clear();
    if (text == nullptr) {
        return out;
    }
    for (const wchar_t* at = text; *at != L'\0'; ++at) {
        appendCodeUnit(out, static_cast<unsigned>(*at) & 0xFFFFu);
    }
    return out;
}

JsonValue& setJsonString(JsonValue& value, const wchar_t* text)
{
    std::string utf8;
    wideToUtf8(utf8, text);
    // CrtAllocator keeps no state of its own, so the copy made with it outlives this local.
    rapidjson::CrtAllocator allocator;
    value.SetString(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()), allocator);
    return value;
}
