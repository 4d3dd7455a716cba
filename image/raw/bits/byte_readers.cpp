/*
 * Turns stream bytes into integers and reals in the byte order set in the record, which must
 * therefore be set before the first read. The integer readers assemble values by shifting, so the
 * host's own order does not matter to them. The 64-bit real and the block reader fill memory
 * directly and so compare the record's order with the host's.
 */
#include "image/raw/bits/byte_readers.h"

#include <cstring>

namespace raw {

namespace {

// The 16-bit value 1 has its 1 in the first byte in memory only when the low byte comes first.
bool hostIsLittleEndian()
{
    const uint16_t probe = 1;
    uint8_t first = 0;
    memcpy(&first, &probe, 1);
    return first == 1;
}

}  // namespace

uint16_t u16_from(const raw_context* p, const uint8_t* b)
{
    // Bytes 12 34 (hex) give 0x3412 here and 0x1234 below; any order value other than
    // kLittleEndian counts as big-endian.
    if (p->byte_order == kLittleEndian) {
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint32_t u32_from(const raw_context* p, const uint8_t* b)
{
    if (p->byte_order == kLittleEndian) {
        // The top byte is widened to unsigned first: as an int, 0x80 << 24 would not fit.
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

uint16_t read_u16(raw_context* p)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    raw_read(p, bytes, 1, 2);
    return u16_from(p, bytes);
}

uint32_t read_u32(raw_context* p)
{
    uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    raw_read(p, bytes, 1, 4);
    return u32_from(p, bytes);
}

unsigned read_typed_u(raw_context* p, unsigned type)
{
    return type == 3 ? read_u16(p) : read_u32(p);
}

double read_typed_real(raw_context* p, unsigned type)
{
    switch (type) {
    case 3:
        return read_u16(p);
    case 4:
        return read_u32(p);
    case 5: {
        // Read in a statement of its own because C++ does not fix which operand of a division is
        // evaluated first.
        const double numerator = read_u32(p);
        return numerator / read_u32(p);
    }
    case 8:
        // The cast restores the sign: 0xFFFF gives -1, not 65535.
        return static_cast<int16_t>(read_u16(p));
    case 9:
        return static_cast<int32_t>(read_u32(p));
    case 10: {
        const double numerator = static_cast<int32_t>(read_u32(p));
        return numerator / static_cast<int32_t>(read_u32(p));
    }
    case 11: {
        const uint32_t bits = read_u32(p);
        float value = 0;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    case 12: {
        uint8_t bytes[8];
        memset(bytes, 0xFF, sizeof bytes);
        raw_read(p, bytes, 1, 8);
        const bool reverse = (p->byte_order == kLittleEndian) != hostIsLittleEndian();
        uint8_t ordered[8];
        for (int i = 0; i < 8; ++i) {
            ordered[i] = reverse ? bytes[7 - i] : bytes[i];
        }
        double value = 0;
        memcpy(&value, ordered, sizeof value);
        return value;
    }
    default:
        // An end-of-stream answer of -1 becomes 255, in line with the 0xFF fill of the wider
        // reads.
        return raw_getc(p) & 0xFF;
    }
}

void read_u16_block(raw_context* p, uint16_t* destination, int count)
{
    if (count <= 0) {
        return;
    }
    if (raw_read(p, destination, 2, static_cast<size_t>(count)) < static_cast<size_t>(count)) {
        report_corrupt_data(p);
    }
    if ((p->byte_order == kLittleEndian) != hostIsLittleEndian()) {
        for (int i = 0; i < count; ++i) {
            destination[i] = static_cast<uint16_t>(destination[i] << 8 | destination[i] >> 8);
        }
    }
}

}  // namespace raw
