#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class PixFile;

// Reads up to `count` bytes; what the stream does not hold reads as zero (a
// bitmap cut short keeps black rows, not whatever the allocator left).
// Answers the number of bytes read.
size_t readBmpBytes(PixFile& stream, BYTE* destination, size_t count);

// The channel `mask` selects in a pixel word, scaled to 0..255 whatever the
// mask's width (0 for an empty mask).
BYTE bmpMaskedChannel(uint32_t word, uint32_t mask);
