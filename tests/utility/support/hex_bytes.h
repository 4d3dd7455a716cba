#pragma once

#include <string>

namespace testsupport {

// Bytes from pairs of hexadecimal digits; blanks between pairs are skipped.
std::string hexToBytes(const std::string& hex);
// Lower-case hexadecimal digits, two per byte.
std::string bytesToHex(const std::string& bytes);

}  // namespace testsupport
