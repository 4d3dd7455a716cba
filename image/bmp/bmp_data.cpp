/*
 * Fills bitmap buffers from a stream and widens masked pixel fields to whole bytes.
 */
#include "image/bmp/bmp_data.h"

#include <cstring>

#include "image/stream/pix_file.h"

size_t readBmpBytes(PixFile& stream, BYTE* destination, size_t count)
{
    const size_t read = count == 0 ? 0 : stream.ReadBlock(destination, 1, count);
    if (read < count) {
        std::memset(destination + read, 0, count - read);
    }
    return read;
}

BYTE bmpMaskedChannel(uint32_t word, uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const uint64_t largest = mask >> shift;
    const uint64_t value = (word & mask) >> shift;
    // Half the divisor rounds to nearest: 16 in a 5-bit field gives (4080 + 15) / 31 = 132.
    return static_cast<BYTE>((value * 255 + largest / 2) / largest);
}
