#pragma once

#include <cmath>
#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

constexpr short kLittleEndian = 0x4949;
constexpr short kBigEndian = 0x4D4D;

// Values in the context's byte order; missing bytes of a short read are 0xFF.
uint16_t read_u16(raw_context* p);
uint32_t read_u32(raw_context* p);
uint16_t u16_from(const raw_context* p, const uint8_t* bytes);
uint32_t u32_from(const raw_context* p, const uint8_t* bytes);
// A value of a TIFF field type as a double.
double read_typed_real(raw_context* p, unsigned type);
// `count` 16-bit values in one read; a short read is reported as corrupt.
void read_u16_block(raw_context* p, uint16_t* destination, int count);
// 16-bit when the TIFF type is 3, else 32-bit.
unsigned read_typed_u(raw_context* p, unsigned type);
inline double pow2(double exponent)
{
    return std::pow(2.0, exponent);
}
// Skips forward (a relative seek).
inline void raw_skip(raw_context* p, int32_t bytes)
{
    raw_seek(p, bytes, 1);
}

}  // namespace raw
