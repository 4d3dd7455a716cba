/*
 * Judges whether a stream's remaining bytes could expand to the size a header declares: one
 * function measures those bytes, the other compares them with the decoded size.
 */
#include "image/core/pix_data_bound.h"

#include "image/stream/pix_file.h"

bool pixStoredDataCanYield(uint64_t decodedBytes, int64_t storedBytes, uint64_t mostBytesPerStoredByte)
{
    if (decodedBytes <= kPixAlwaysDecodableBytes) {
        return true;
    }
    if (storedBytes < 0) {
        return true;  // nothing to judge by; the reads will tell
    }
    const uint64_t stored = static_cast<uint64_t>(storedBytes);
    // Dividing first keeps the product below from wrapping; a product beyond 64 bits covers
    // whatever decodedBytes holds.
    if (mostBytesPerStoredByte != 0 && stored > UINT64_MAX / mostBytesPerStoredByte) {
        return true;
    }
    return decodedBytes <= stored * mostBytesPerStoredByte;
}

int64_t pixBytesAfterPosition(PixFile& stream)
{
    const int32_t size = stream.TotalSize();
    const int32_t position = stream.Position();
    if (size < 0 || position < 0) {
        return -1;
    }
    return position < size ? static_cast<int64_t>(size) - position : 0;
}
