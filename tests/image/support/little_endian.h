#pragma once

#include <cstdint>
#include <string>

namespace image_test {

// Little-endian bytes of a value, for building file headers in tests.
std::string le16(uint16_t value);
std::string le32(uint32_t value);

}  // namespace image_test
