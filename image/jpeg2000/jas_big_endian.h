/*
 * Swaps the bytes of each value read, so FF 52 arrives as 0x52FF and leaves as 0xFF52; callers
 * test the reader's Failed state themselves.
 */
#pragma once

#include <cstdint>

#include "image/stream/pix_stream_reader.h"

// Big-endian fields through the bounded reader, which reads little-endian.
inline uint16_t jasReadBigEndian16(PixStreamReader& reader)
{
    const uint16_t little = reader.ReadU16();
    return static_cast<uint16_t>((little >> 8) | (little << 8));
}

inline uint32_t jasReadBigEndian32(PixStreamReader& reader)
{
    const uint32_t little = reader.ReadU32();
    return (little >> 24) | ((little >> 8) & 0xFF00) | ((little << 8) & 0xFF0000) | (little << 24);
}
