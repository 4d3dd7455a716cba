#pragma once

#include <cstdint>
#include <string>

namespace image_test {

// Little-endian bytes of a value, for building file headers in tests.
std::string le16(uint16_t value);
std::string le32(uint32_t value);
// One 12-byte little-endian TIFF directory entry.
std::string le_tiff_entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);

}  // namespace image_test
