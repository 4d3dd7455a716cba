/*
 * Builds header fields low byte first, the wider ones joined from le16 pieces: le32(0x12345678)
 * gives the bytes 78 56 34 12.
 */
#include "little_endian.h"

namespace image_test {

std::string le16(uint16_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string le32(uint32_t value)
{
    return le16(static_cast<uint16_t>(value & 0xFFFF)) + le16(static_cast<uint16_t>(value >> 16));
}

std::string le_tiff_entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    return le16(tag) + le16(type) + le32(count) + le32(value);
}

}  // namespace image_test
