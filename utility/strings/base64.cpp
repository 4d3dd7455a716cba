#include "utility/strings/base64.h"

namespace utility::usystem {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Only called for characters that passed isBase64Char.
unsigned sextetOf(char c)
{
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned>(c - 'A');
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned>(c - 'a') + 26;
    }
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0') + 52;
    }
    return c == '+' ? 62 : 63;
}

// Appends the bytes of a group of 2 to 4 characters (1 to 3 bytes).
void decodeGroup(const char* group, std::size_t length, std::string& out)
{
    unsigned bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        bits = (bits << 6) | (i < length ? sextetOf(group[i]) : 0);
    }
    const std::size_t byteCount = length - 1;
    for (std::size_t i = 0; i < byteCount; ++i) {
        out.push_back(static_cast<char>((bits >> (16 - 8 * i)) & 0xFF));
    }
}

}  // namespace

bool isBase64Char(char c)
{
    // Compared as ranges: the <cctype> tests are undefined for the negative
    // values that bytes above 0x7F take in a plain char.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
        || c == '/';
}

std::string base64Encode(const void* bytes, std::size_t count)
{
    const auto* input = static_cast<const unsigned char*>(bytes);
    std::string out;
    if (input == nullptr || count == 0) {
        return out;
    }
    out.reserve((count + 2) / 3 * 4);
    for (std::size_t i = 0; i < count; i += 3) {
        const std::size_t remaining = count - i;
        unsigned bits = static_cast<unsigned>(input[i]) << 16;
        if (remaining > 1) {
            bits |= static_cast<unsigned>(input[i + 1]) << 8;
        }
        if (remaining > 2) {
            bits |= input[i + 2];
        }
        out.push_back(kAlphabet[(bits >> 18) & 0x3F]);
        out.push_back(kAlphabet[(bits >> 12) & 0x3F]);
        out.push_back(remaining > 1 ? kAlphabet[(bits >> 6) & 0x3F] : '=');
        out.push_back(remaining > 2 ? kAlphabet[bits & 0x3F] : '=');
    }
    return out;
}

std::string base64Decode(const std::string& text)
{
    std::size_t length = 0;
    while (length < text.size() && isBase64Char(text[length])) {
        ++length;  // "=" is not in the alphabet, so it ends the input too
    }
    std::string out;
    out.reserve(length / 4 * 3 + 2);
    std::size_t position = 0;
    for (; position + 4 <= length; position += 4) {
        decodeGroup(text.data() + position, 4, out);
    }
    if (length - position >= 2) {
        decodeGroup(text.data() + position, length - position, out);
    }
    return out;
}

}  // namespace utility::usystem
