/*
 * Converts between bytes and hexadecimal text, throwing std::invalid_argument on malformed input.
 */
#include "hex_bytes.h"

#include <cstdio>
#include <stdexcept>

namespace testsupport {
namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::invalid_argument("not a hexadecimal digit");
}

}  // namespace

std::string hexToBytes(const std::string& hex)
{
    std::string bytes;
    std::string digits;
    // Blanks go before pairing, so "4 f" reads like "4f": 4 * 16 + 15 = 79.
    for (char c : hex)
        if (c != ' ')
            digits += c;
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("odd number of hexadecimal digits");
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes += static_cast<char>(digitValue(digits[i]) * 16 + digitValue(digits[i + 1]));
    return bytes;
}

std::string bytesToHex(const std::string& bytes)
{
    std::string hex;
    char pair[3];
    // The unsigned type prevents sign extension: a negative char 0x80 would format as "ffffff80"
    // and be cut to "ff".
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof(pair), "%02x", b);
        hex += pair;
    }
    return hex;
}

}  // namespace testsupport
